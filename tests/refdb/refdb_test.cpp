// The statements against a temporary database, and how failures surface.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "refdb/refdb.h"
#include "refdb/statements.h"
#include "refdb_fixture.h"

namespace korvel {
namespace {

using testing::RefDbTest;
using Rows = std::vector<std::string>;

// Names that a careless splice would break or turn into other statements.
TEST_F(RefDbTest, QuotedNamesAreStoredReadBackAndFoundByName) {
  const std::string names[] = {
      "O'Reilly",
      "'",
      "''",
      "x'); DELETE FROM T02_CITY; --",
      "市'町村",
      "西ノ'島町",
  };
  int code = 10000;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string city_id = std::to_string(++code);
    Exec(sql::InsertCity(7, city_id, name));
    Exec(sql::InsertCategory(name, name));

    EXPECT_EQ(Read(sql::SelectCityNames(7), {"AREANAME"}).back(), name);
    EXPECT_EQ(Read(sql::SelectCategories(), {"CatCode", "CatName"}).back(), name + "|" + name);
    EXPECT_EQ(Read(sql::SelectCitiesByName(7, {"nothing", name}), {"CityID", "CityName"}),
              Rows{city_id + "|" + name});
  }
  EXPECT_EQ(Read(sql::SelectCityNames(7), {"AREANAME"}).size(), std::size(names));
}

// A cut-off double-byte character right before the closing quote must not swallow it.
TEST_F(RefDbTest, DanglingLeadByteDoesNotEscapeTheQuotes) {
  Exec(sql::InsertCity(7, "07001", "\x82"));
  Exec(sql::InsertCity(7, "07002", "ok"));
  EXPECT_EQ(Read(sql::SelectCityNames(7), {"AREANAME"}).size(), 2u);
}

TEST_F(RefDbTest, CityIdSortsAsText) {
  for (const char* id : {"9", "100", "10", "2"}) Exec(sql::InsertCity(1, id, std::string("c") + id));
  Exec("INSERT INTO T01_AREA (AreaID, AreaName) VALUES (1, 'P')");
  const Rows text_order{"c10", "c100", "c2", "c9"};
  EXPECT_EQ(Read(sql::SelectCityNames(1), {"AREANAME"}), text_order);
  EXPECT_EQ(Read(sql::SelectCitiesOfAreas({1}), {"CityName"}), text_order);
  EXPECT_EQ(Read(sql::SelectCitiesByName(1, {"c9", "c10", "c2"}), {"CityName"}), (Rows{"c10", "c2", "c9"}));
}

TEST_F(RefDbTest, EmptyTablesGiveNoRows) {
  for (const SqlStatement& statement :
       {sql::SelectAreaNames(), sql::SelectCityNames(13), sql::SelectCategories(),
        sql::SelectCitiesOfAreas({13}), sql::SelectCitiesByName(13, {"a"})}) {
    query_.SetSql(statement);
    query_.Open();
    EXPECT_TRUE(query_.Eof()) << statement.text;
    query_.Close();
  }
}

TEST_F(RefDbTest, CitiesOfSeveralPrefecturesComeInAreaThenCodeOrder) {
  Exec("INSERT INTO T01_AREA (AreaID, AreaName) VALUES (1, '" "北海道" "')");
  Exec("INSERT INTO T01_AREA (AreaID, AreaName) VALUES (13, '" "東京都" "')");
  Exec("INSERT INTO T01_AREA (AreaID, AreaName) VALUES (47, '" "沖縄県" "')");
  Exec(sql::InsertCity(47, "47201", "那覇市"));
  Exec(sql::InsertCity(13, "13101", "千代田区"));
  Exec(sql::InsertCity(1, "01202", "函館市"));
  Exec(sql::InsertCity(1, "01101", "札幌市中央区"));
  Exec(sql::InsertCity(5, "05201", "orphan"));  // no prefecture row: the join drops it

  query_.SetSql(sql::SelectCitiesOfAreas({47, 1, 5}));
  query_.Open();
  std::vector<int> areas;
  Rows rows;
  for (; !query_.Eof(); query_.Next()) {
    areas.push_back(query_.FieldAsInteger("AreaID"));
    rows.push_back(query_.FieldAsString("CityID") + "|" + query_.FieldAsString("CityName") + "|" +
                   query_.FieldAsString("AreaName"));
  }
  query_.Close();
  EXPECT_EQ(areas, (std::vector<int>{1, 1, 47}));
  EXPECT_EQ(rows, (Rows{"01101|" "札幌市中央区|北海道", "01202|" "函館市|北海道",
                        "47201|" "那覇市|沖縄県"}));
}

// The tree follows ID order only; a rebuild need not start at 1.
TEST_F(RefDbTest, RebuiltCategoriesKeepInsertionOrder) {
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
  const std::string statements[] = {
      "SELECT Nothing FROM T09_NONE",
      "INSERT INTO T02_CITY (AreaID, CityID) VALUES (1, 'a', 'b')",
      "SELEC 市区町村",
  };
  for (const std::string& statement : statements) {
    for (const bool write : {false, true}) {
      query_.SetSql(statement);
      try {
        write ? query_.ExecSql() : query_.Open();
        ADD_FAILURE() << "no error for " << statement;
      } catch (const DbError& e) {
        EXPECT_EQ(e.statement(), statement);
        EXPECT_NE(std::string(e.what()).find(statement), std::string::npos);
        EXPECT_FALSE(e.reason().empty());
      }
      EXPECT_TRUE(query_.Eof());
    }
  }
}

TEST_F(RefDbTest, UnknownColumnIsAnError) {
  Exec(sql::InsertCity(1, "01101", "a"));
  query_.SetSql(sql::SelectCityNames(1));
  query_.Open();
  EXPECT_EQ(query_.FieldAsString("areaname"), "a");  // field names ignore case
  EXPECT_THROW(query_.FieldAsString("CityName"), DbError);
}

TEST_F(RefDbTest, AbsentFileIsReportedAndNeverCreated) {
  const std::filesystem::path absent = dir_ / "absent.db";
  Database connection;
  EXPECT_FALSE(connection.SetUp(absent));
  EXPECT_FALSE(connection.SetUp(dir_));  // a folder is not a database file
  EXPECT_FALSE(connection.Configured());
  Query query(connection);
  query.SetSql(sql::SelectAreaNames());
  EXPECT_THROW(query.Open(), DbError);
  EXPECT_FALSE(std::filesystem::exists(absent));
}

// The file opens with the first statement; if it vanished meanwhile, that fails.
TEST_F(RefDbTest, FileRemovedAfterSetUpFailsWithoutCreatingIt) {
  Database connection;
  ASSERT_TRUE(connection.SetUp(path_));
  std::filesystem::remove(path_);
  Query query(connection);
  query.SetSql(sql::SelectAreaNames());
  EXPECT_THROW(query.Open(), DbError);
  EXPECT_FALSE(std::filesystem::exists(path_));
}

}  // namespace
}  // namespace korvel
