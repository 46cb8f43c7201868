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
  // Each item as "code,label" in UTF-8.
  static std::vector<std::string> Utf8(const std::vector<WorkItem>& list) {
    std::vector<std::string> out;
    for (const auto& item : list) out.push_back(item.municipality_code + "," + item.label);
    return out;
  }

  ScratchDir scratch_;
  Database connection_;
};

TEST_F(WorkListTest, WholePrefecturesListEveryMunicipalityInCodeOrder) {
  AreaSelection sel;
  sel.prefectures = {3, 1};
  EXPECT_EQ(Utf8(ReadWorkList(connection_, sel)),
            (std::vector<std::string>{"01101,北海道札幌市中央区", "01202,北海道函館市", "03201,岩手県盛岡市",
                                      "03202,岩手県宮古市", "03203,岩手県O'Brien町"}));
}

// By code, of one prefecture or several, in prefecture then code order; a code
// named twice, or also covered by its whole prefecture, is one item; an unknown
// code adds nothing.
TEST_F(WorkListTest, MunicipalitiesByCode) {
  const struct {
    std::vector<int> prefectures;
    std::vector<std::string> codes;
    std::vector<std::string> work_list;
  } cases[] = {
      {{}, {"03203", "03201"}, {"03201,岩手県盛岡市", "03203,岩手県O'Brien町"}},
      {{}, {"03202", "01202", "02201"}, {"01202,北海道函館市", "02201,青森県青森市", "03202,岩手県宮古市"}},
      {{}, {"03202", "03202", "99999"}, {"03202,岩手県宮古市"}},
      {{2}, {"02201", "01101"}, {"01101,北海道札幌市中央区", "02201,青森県青森市"}},
      {{}, {"03201'", "' OR 1=1 --"}, {}},
      {{}, {}, {}},
  };
  for (const auto& c : cases) {
    AreaSelection sel;
    sel.prefectures = c.prefectures;
    sel.municipalities = c.codes;
    EXPECT_EQ(Utf8(ReadWorkList(connection_, sel)), c.work_list) << ::testing::PrintToString(c.codes);
  }
}

}  // namespace
}  // namespace korvel
