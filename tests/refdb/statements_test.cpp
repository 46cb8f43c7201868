// The nine statements are fixed texts with a "?" per value; the values are bound.
// Shown with their values written in, they read as the statements always have.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "refdb/refdb.h"
#include "refdb/statements.h"

namespace korvel {
namespace {

TEST(StatementsTest, TextsAreExact) {
  const struct {
    SqlStatement built;
    std::string expected;
  } cases[] = {
      {sql::SelectAreaNames(), "SELECT AreaName AS AREANAME FROM T01_AREA ORDER BY AreaID"},
      {sql::SelectCityNames(13), "SELECT CityName AS AREANAME FROM T02_CITY WHERE AreaID = 13 ORDER BY CityID"},
      {sql::SelectCategories(), "SELECT CatCode, CatName FROM T03_CATEGORY ORDER BY ID;"},
      {sql::SelectCitiesOfAreas({1}),
       "SELECT T02_CITY.AreaID, T02_CITY.CityID, T02_CITY.CityName, T01_AREA.AreaName FROM T02_CITY "
       "INNER JOIN T01_AREA ON T02_CITY.AreaID = T01_AREA.AreaID WHERE (T02_CITY.AreaID = 1) "
       "ORDER BY T02_CITY.AreaID, T02_CITY.CityID"},
      {sql::SelectCitiesOfAreas({1, 13, 47}),
       "SELECT T02_CITY.AreaID, T02_CITY.CityID, T02_CITY.CityName, T01_AREA.AreaName FROM T02_CITY "
       "INNER JOIN T01_AREA ON T02_CITY.AreaID = T01_AREA.AreaID WHERE (T02_CITY.AreaID = 1 OR "
       "T02_CITY.AreaID = 13 OR T02_CITY.AreaID = 47) ORDER BY T02_CITY.AreaID, T02_CITY.CityID"},
      {sql::SelectCitiesByName(27, {"A", "B'C"}),
       "SELECT CityID, CityName FROM T02_CITY WHERE ((CityName = 'A' OR CityName = 'B''C') AND "
       "(AreaID = 27)) ORDER BY CityID"},
      {sql::DeleteCategories(), "DELETE FROM T03_CATEGORY"},
      {sql::InsertCategory("gou", "O'Neil's"),
       "INSERT INTO T03_CATEGORY (CatCode, CatName) VALUES ('gou', 'O''Neil''s')"},
      {sql::DeleteCities(), "DELETE FROM T02_CITY"},
      {sql::InsertCity(1, "01101", "x'"),
       "INSERT INTO T02_CITY (AreaID, CityID, CityName) VALUES (1, '01101', 'x''')"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.built.Display(), c.expected);
    // Nothing of a value is in the text that runs: one "?" per value.
    EXPECT_EQ(static_cast<std::size_t>(std::count(c.built.text.begin(), c.built.text.end(), '?')), c.built.values.size())
        << c.built.text;
  }
}

TEST(StatementsTest, QuoteTextDoublesEveryQuote) {
  EXPECT_EQ(QuoteText(""), "''");
  EXPECT_EQ(QuoteText("'"), "''''");
  EXPECT_EQ(QuoteText("a''b"), "'a''''b'");
  // A cp932 character never has 0x27 as its second byte: the bytes pass unchanged.
  EXPECT_EQ(QuoteText("\x82\xa0"), "'\x82\xa0'");
}

}  // namespace
}  // namespace korvel
