// The statements against a small database: their values are bound, never spliced
// into the text, and a statement shown in a message reads as the one that ran.
#include <gtest/gtest.h>
#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "refdb/refdb.h"
#include "refdb_fixture.h"
#include "refdb/statements.h"

namespace korvel {
namespace {

using Rows = std::vector<std::string>;

class StatementsTest : public testing::RefDbTest {
 protected:
  // Prefectures 1, 13 and 27 with a few municipalities and categories, some with quotes.
  void Seed() {
    SQLite::Database& db = connection_.Sqlite();
    db.exec("DELETE FROM T01_AREA; DELETE FROM T02_CITY; DELETE FROM T03_CATEGORY;"
            "INSERT INTO T01_AREA VALUES (1, 'Hokkaido'), (13, 'Tokyo'), (27, 'Osaka');");
    for (const auto& [area, code, name] : {std::tuple{1, "01101", "Chuo"}, {13, "13102", "Chuo"},
                                           {13, "13101", "Chiyoda"}, {27, "27102", "B'C"}, {27, "27101", "A"}})
      Exec(sql::InsertCity(area, code, name));
    for (const auto& [code, name] : {std::pair{"gou", "O'Neil's"}, {"ramen", "Ramen"}})
      Exec(sql::InsertCategory(code, name));
  }

  // The rows a statement leaves or reads: every table, or the read's columns joined by "|".
  Rows Tables() {
    Rows rows;
    for (const char* read : {"SELECT AreaID || '|' || AreaName FROM T01_AREA ORDER BY AreaID",
                             "SELECT AreaID || '|' || CityID || '|' || CityName FROM T02_CITY ORDER BY rowid",
                             "SELECT CatCode || '|' || CatName FROM T03_CATEGORY ORDER BY ID"}) {
      SQLite::Statement statement(connection_.Sqlite(), read);
      while (statement.executeStep()) rows.push_back(statement.getColumn(0).getString());
      rows.push_back("--");
    }
    return rows;
  }
  Rows ReadAsShown(const SqlStatement& statement, const Rows& columns) {
    Rows rows;
    SQLite::Statement shown(connection_.Sqlite(), statement.Display());
    while (shown.executeStep()) {
      std::string row;
      for (size_t i = 0; i < columns.size(); ++i)
        row += (i ? "|" : "") + shown.getColumn(shown.getColumnIndex(columns[i].c_str())).getString();
      rows.push_back(row);
    }
    return rows;
  }
};

// Run as shown, each read finds what the bound one finds: the message names the
// statement that ran, values and all.
TEST_F(StatementsTest, AReadShownInAMessageFindsWhatTheBoundOneFinds) {
  Seed();
  const struct {
    SqlStatement statement;
    Rows columns;
    size_t rows;
  } cases[] = {
      {sql::SelectAreaNames(), {"AREANAME"}, 3},
      {sql::SelectCityNames(13), {"AREANAME"}, 2},
      {sql::SelectCategories(), {"CatCode", "CatName"}, 2},
      {sql::SelectCitiesOfAreas({27}), {"AreaID", "CityID", "CityName", "AreaName"}, 2},
      {sql::SelectCitiesOfAreas({1, 13, 27}), {"AreaID", "CityID", "CityName", "AreaName"}, 5},
      {sql::SelectCitiesOfSelection({}, {"27101", "27102'"}), {"CityID", "CityName"}, 1},
      {sql::SelectCitiesOfSelection({27}, {"13102", "01101"}), {"AreaID", "CityID", "CityName", "AreaName"}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement.Display());
    const Rows bound = Read(c.statement, c.columns);
    EXPECT_EQ(bound.size(), c.rows);
    EXPECT_EQ(ReadAsShown(c.statement, c.columns), bound);
  }
}

TEST_F(StatementsTest, AChangeShownInAMessageDoesWhatTheBoundOneDoes) {
  const SqlStatement cases[] = {sql::InsertCategory("gou'", "O'Neil''s"), sql::InsertCity(13, "13103", "x'"),
                                sql::DeleteCategories(), sql::DeleteCities()};
  for (const SqlStatement& statement : cases) {
    SCOPED_TRACE(statement.Display());
    Seed();
    const Rows before = Tables();
    Exec(statement);
    const Rows bound = Tables();
    EXPECT_NE(bound, before);
    Seed();
    connection_.Sqlite().exec(statement.Display());
    EXPECT_EQ(Tables(), bound);
  }
}

// A value is data whatever it holds: a name written like a statement is stored
// and found as it is, and nothing else changes.
TEST_F(StatementsTest, ValuesAreBoundNeverSpliced) {
  Seed();
  const std::string hostile = "x'); DELETE FROM T02_CITY; --";
  const SqlStatement statements[] = {sql::InsertCity(27, hostile, hostile), sql::InsertCategory(hostile, hostile),
                                     sql::SelectCitiesOfSelection({}, {hostile}), sql::SelectCityNames(27)};
  for (const SqlStatement& statement : statements) {
    EXPECT_EQ(std::count(statement.text.begin(), statement.text.end(), '?'), std::ssize(statement.values))
        << statement.text;
    EXPECT_EQ(statement.text.find("DELETE FROM T02_CITY;"), std::string::npos) << statement.text;
  }
  Exec(statements[0]);
  Exec(statements[1]);
  EXPECT_EQ(Read(statements[2], {"CityID", "CityName"}), Rows{hostile + "|" + hostile});
  EXPECT_EQ(Read(statements[3], {"AREANAME"}), (Rows{"A", "B'C", hostile}));
  EXPECT_EQ(Read(sql::SelectCategories(), {"CatCode", "CatName"}).back(), hostile + "|" + hostile);
}

TEST(QuoteTextTest, DoublesEveryQuote) {
  EXPECT_EQ(QuoteText(""), "''");
  EXPECT_EQ(QuoteText("'"), "''''");
  EXPECT_EQ(QuoteText("a''b"), "'a''''b'");
  // A cp932 character never has 0x27 as its second byte: the bytes pass unchanged.
  EXPECT_EQ(QuoteText("\x82\xa0"), "'\x82\xa0'");
}

}  // namespace
}  // namespace korvel
