// The statements against a temporary database, and how failures surface.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "refdb/readers.h"
#include "refdb/refdb.h"
#include "refdb/statements.h"
#include "refdb_fixture.h"

namespace korvel {
namespace {

using testing::RefDbTest;
using Rows = std::vector<std::string>;

// Names that a careless splice would break or turn into other statements.
TEST_F(RefDbTest, QuotedNamesAreStoredReadBackAndFoundByCode) {
  const std::string names[] = {
      "O'Reilly",
      "'",
      "''",
      "x'); DELETE FROM T02_CITY; --",
      std::string("市'町村"),
      std::string("西ノ'島町"),
  };
  // The reads that join T01_AREA return a city only if its prefecture has a row, so 7 needs one
  // here.
  Exec("INSERT INTO T01_AREA (AreaID, AreaName) VALUES (7, 'P')");
  int code = 10000;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Codes run from 10001 to 10006. All have five digits, so their text order is their insertion
    // order and back() below is the city just added.
    const std::string city_id = std::to_string(++code);
    Exec(sql::InsertCity(7, city_id, name));
    Exec(sql::InsertCategory(name, name));

    EXPECT_EQ(Read(sql::SelectCityNames(7), {"AREANAME"}).back(), name);
    EXPECT_EQ(Read(sql::SelectCategories(), {"CatCode", "CatName"}).back(), name + "|" + name);
    // The name is passed as a second code. It matches no CityID, so exactly the one row found by
    // city_id may come back.
    EXPECT_EQ(Read(sql::SelectCitiesOfSelection({}, {name, city_id}), {"CityID", "CityName"}),
              Rows{city_id + "|" + name});
  }
  // All six rows are still there, so the DELETE inside the fourth name was stored as text and
  // never ran.
  EXPECT_EQ(Read(sql::SelectCityNames(7), {"AREANAME"}).size(), std::size(names));
}

// A cut-off character right before the closing quote must not swallow it.
TEST_F(RefDbTest, DanglingLeadByteDoesNotEscapeTheQuotes) {
  // 0x82 is a cp932 lead byte with its second byte missing. Had it taken the closing quote with
  // it, this insert or the next would fail, and the count below would not be 2.
  Exec(sql::InsertCity(7, "07001", "\x82"));
  Exec(sql::InsertCity(7, "07002", "ok"));
  EXPECT_EQ(Read(sql::SelectCityNames(7), {"AREANAME"}).size(), 2u);
}

TEST_F(RefDbTest, CityIdSortsAsText) {
  // Inserted in neither order: as numbers they would read 2, 9, 10, 100, as text 10, 100, 2, 9.
  // The last read leaves out 100 and must keep the text order for the rest.
  for (const char* id : {"9", "100", "10", "2"}) Exec(sql::InsertCity(1, id, std::string("c") + id));
  Exec("INSERT INTO T01_AREA (AreaID, AreaName) VALUES (1, 'P')");
  const Rows text_order{"c10", "c100", "c2", "c9"};
  EXPECT_EQ(Read(sql::SelectCityNames(1), {"AREANAME"}), text_order);
  EXPECT_EQ(Read(sql::SelectCitiesOfAreas({1}), {"CityName"}), text_order);
  EXPECT_EQ(Read(sql::SelectCitiesOfSelection({}, {"9", "10", "2"}), {"CityName"}), (Rows{"c10", "c2", "c9"}));
}

TEST_F(RefDbTest, EmptyTablesGiveNoRows) {
  for (const SqlStatement& statement :
       {sql::SelectAreaNames(), sql::SelectCityNames(13), sql::SelectCategories(),
        sql::SelectCitiesOfAreas({13}), sql::SelectCitiesOfSelection({13}, {"13101"})}) {
    // A false first step means the statement compiled against the tables and found no row; a wrong
    // table or column name would throw instead.
    EXPECT_FALSE(Prepare(connection_, statement).executeStep()) << statement.text;
  }
}

TEST_F(RefDbTest, CitiesOfSeveralPrefecturesComeInAreaThenCodeOrder) {
  Exec("INSERT INTO T01_AREA (AreaID, AreaName) VALUES (1, '北海道')");
  Exec("INSERT INTO T01_AREA (AreaID, AreaName) VALUES (13, '東京都')");
  Exec("INSERT INTO T01_AREA (AreaID, AreaName) VALUES (47, '沖縄県')");
  Exec(sql::InsertCity(47, "47201", "那覇市"));
  Exec(sql::InsertCity(13, "13101", "千代田区"));
  Exec(sql::InsertCity(1, "01202", "函館市"));
  Exec(sql::InsertCity(1, "01101", "札幌市中央区"));
  Exec(sql::InsertCity(5, "05201", "orphan"));  // no prefecture row: the join drops it

  // Asked for as 47, 1, 5, the rows still come by AreaID and then CityID: 01101 before 01202,
  // though it was inserted later. Prefecture 13 was not asked for and stays out.
  EXPECT_EQ(Read(sql::SelectCitiesOfAreas({47, 1, 5}), {"AreaID", "CityID", "CityName", "AreaName"}),
            (Rows{"1|01101|札幌市中央区|北海道", "1|01202|函館市|北海道", "47|47201|那覇市|沖縄県"}));
}

// The tree follows ID order only; a rebuild need not start at 1.
TEST_F(RefDbTest, RebuiltCategoriesKeepInsertionOrder) {
  // This row uses up ID 1. AUTOINCREMENT does not hand out a deleted ID again by itself, so the
  // five new rows may get 2 to 6. Their codes are deliberately unsorted, so ordering by code would
  // show.
  Exec(sql::InsertCategory("old", "old"));
  Exec(sql::DeleteCategories());
  for (const char* code : {"zz", "beta", "alpha", "yy", "gamma"}) Exec(sql::InsertCategory(code, ""));
  EXPECT_EQ(Read(sql::SelectCategories(), {"CatCode"}), (Rows{"zz", "beta", "alpha", "yy", "gamma"}));
  EXPECT_EQ(Read(sql::SelectCategories(), {"CatName"}), Rows(5, ""));

  Exec(sql::InsertCity(1, "01101", "a"));
  Exec(sql::DeleteCities());
  EXPECT_TRUE(Read(sql::SelectCityNames(1), {"AREANAME"}).empty());
}

TEST_F(RefDbTest, FailingStatementCarriesItsText) {
  // An unknown table, three values for two columns, and a misspelled keyword with Japanese text
  // after it: each fails before any row is touched.
  const std::string statements[] = {
      "SELECT Nothing FROM T09_NONE",
      "INSERT INTO T02_CITY (AreaID, CityID) VALUES (1, 'a', 'b')",
      std::string("SELEC 市区町村"),
  };
  for (const std::string& statement : statements) {
    for (const bool write : {false, true}) {
      try {
        // The empty column list means no field lookup can be the source of the error. The cast
        // gives both branches the type void, as Exec returns nothing.
        write ? Exec(statement) : (void)Read(statement, {});
        ADD_FAILURE() << "no error for " << statement;
      } catch (const DbError& e) {
        // What leaves refdb is the engine's text.
        EXPECT_EQ(e.statement(), statement);
        EXPECT_NE(std::string(e.what()).find(statement), std::string::npos);
        EXPECT_FALSE(e.reason().empty());
        EXPECT_EQ(e.file(), path_);
      }
    }
  }
}

TEST_F(RefDbTest, UnknownColumnIsAnError) {
  // The row is needed: Read looks up columns only while it walks rows, so on an empty table the
  // unknown name would go unnoticed.
  Exec(sql::InsertCity(1, "01101", "a"));
  EXPECT_EQ(Read(sql::SelectCityNames(1), {"AREANAME"}), Rows{"a"});
  // CityName is a column of the table, but the statement returns it as AREANAME, and lookup goes
  // by the result's names.
  EXPECT_THROW(Read(sql::SelectCityNames(1), {"CityName"}), DbError);
}

TEST_F(RefDbTest, AbsentFileIsReportedAndNeverCreated) {
  const std::filesystem::path absent = dir_ / "absent.db";
  Database connection;
  EXPECT_FALSE(connection.SetUp(absent));
  EXPECT_FALSE(connection.SetUp(dir_));  // a folder is not a database file
  // A refused path leaves the connection unconfigured, so the read below throws rather than
  // opening something else.
  EXPECT_FALSE(connection.Configured());
  EXPECT_THROW(ReadPrefectureNames(connection), DbError);
  EXPECT_FALSE(std::filesystem::exists(absent));
}

// The file opens with the first statement; if it vanished meanwhile, that fails.
TEST_F(RefDbTest, FileRemovedAfterSetUpFailsWithoutCreatingIt) {
  Database connection;
  ASSERT_TRUE(connection.SetUp(path_));
  std::filesystem::remove(path_);
  EXPECT_THROW(ReadPrefectureNames(connection), DbError);
  // Checked apart from the throw: an open that creates files would leave an empty database here,
  // and the read would still fail for want of tables.
  EXPECT_FALSE(std::filesystem::exists(path_));
}

}  // namespace
}  // namespace korvel
