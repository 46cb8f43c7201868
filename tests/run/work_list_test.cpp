#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "common/encoding.h"
#include "harvest/harvest_test_support.h"
#include "refdb/readers.h"
#include "refdb/refdb.h"

namespace korvel {
namespace {

using korvel::testing::ScratchDir;

class WorkListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SQLite::Database db(scratch_ / "ref.db", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE T01_AREA (AreaID INTEGER, AreaName TEXT)");
    db.exec("CREATE TABLE T02_CITY (AreaID INTEGER, CityID TEXT, CityName TEXT)");
    db.exec("INSERT INTO T01_AREA VALUES (1,'北海道'),(2,'青森県'),(3,'岩手県')");
    // Inserted out of order: the statements order by CityID.
    db.exec("INSERT INTO T02_CITY VALUES (3,'03202','宮古市'),(1,'01202','函館市'),(3,'03201','盛岡市'),"
            "(2,'02201','青森市'),(1,'01101','札幌市中央区'),(3,'03203','O''Brien町')");
    ASSERT_TRUE(connection_.SetUp(scratch_ / "ref.db"));
  }
  static AreaSelection::Item Row(bool checked, const std::string& utf8) { return {checked, utf8}; }
  // Each item as "code,label" in UTF-8.
  static std::vector<std::string> Utf8(const std::vector<WorkItem>& list) {
    std::vector<std::string> out;
    for (const auto& item : list) out.push_back(item.municipality_code + "," + item.label);
    return out;
  }

  ScratchDir scratch_;
  Database connection_;
};

TEST_F(WorkListTest, AllPrefecturesModeListsEachCheckedPrefectureInCodeOrder) {
  AreaSelection sel;
  sel.items = {Row(true, " 北海道"), Row(false, " 青森県"), Row(true, " 岩手県")};
  EXPECT_EQ(Utf8(ReadWorkList(connection_, sel)),
            (std::vector<std::string>{"01101,北海道札幌市中央区", "01202,北海道函館市", "03201,岩手県盛岡市",
                                      "03202,岩手県宮古市", "03203,岩手県O'Brien町"}));
}

TEST_F(WorkListTest, OnePrefectureModeListsTheCheckedNamesInCodeOrder) {
  AreaSelection sel;
  sel.prefecture_index = 3;
  sel.prefecture_text = " 岩手県 ";
  sel.items = {Row(true, " O'Brien町"), Row(false, " 宮古市"), Row(true, " 盛岡市")};
  EXPECT_EQ(Utf8(ReadWorkList(connection_, sel)),
            (std::vector<std::string>{"03201,岩手県盛岡市", "03203,岩手県O'Brien町"}));
}

}  // namespace
}  // namespace korvel
