/*
 * Builds the SQL for reading and rebuilding the three tables; nothing is run here. Each function
 * returns a text together with its values, which Prepare binds by position, so the values must
 * stand in the same order as the "?" marks.
 */
#include "refdb/statements.h"

namespace korvel::sql {

namespace {

// One condition per value, joined with " OR "; the values go beside the text.
template <typename Item>
std::string ConditionsWithOr(const std::vector<Item>& items, const std::string& condition,
                             std::vector<SqlValue>& values) {
  // For the items 13 and 14 and the condition "A = ?" this gives "A = ? OR A = ?" and appends 13
  // and 14 to values. No items give an empty text.
  std::string joined;
  for (const Item& item : items) {
    if (!joined.empty()) joined += " OR ";
    joined += condition;
    values.emplace_back(item);
  }
  return joined;
}

}  // namespace

SqlStatement SelectAreaNames() { return {"SELECT AreaName AS AREANAME FROM T01_AREA ORDER BY AreaID"}; }

SqlStatement SelectCityNames(int area_id) {
  return {"SELECT CityName AS AREANAME FROM T02_CITY WHERE AreaID = ? ORDER BY CityID", {area_id}};
}

// ID follows the order of insertion, which keeps the kinds of a genre behind it.
SqlStatement SelectCategories() { return {"SELECT CatCode, CatName FROM T03_CATEGORY ORDER BY ID;"}; }

SqlStatement SelectAreas() { return {"SELECT AreaID, AreaName FROM T01_AREA ORDER BY AreaID"}; }

SqlStatement SelectAllCities() {
  return {"SELECT AreaID, CityID, CityName FROM T02_CITY ORDER BY AreaID, CityID"};
}

SqlStatement SelectCitiesOfAreas(const std::vector<int>& area_ids) {
  std::vector<SqlValue> values;
  // At least one area is needed, since an empty list would leave "WHERE ()", which is not valid
  // SQL.
  const std::string conditions = ConditionsWithOr(area_ids, "T02_CITY.AreaID = ?", values);
  return {"SELECT T02_CITY.AreaID, T02_CITY.CityID, T02_CITY.CityName, T01_AREA.AreaName "
          "FROM T02_CITY INNER JOIN T01_AREA ON T02_CITY.AreaID = T01_AREA.AreaID WHERE (" +
              conditions + ") ORDER BY T02_CITY.AreaID, T02_CITY.CityID",
          std::move(values)};
}

SqlStatement SelectCitiesOfSelection(const std::vector<int>& area_ids, const std::vector<std::string>& city_codes) {
  std::vector<SqlValue> values;
  std::string conditions = ConditionsWithOr(area_ids, "T02_CITY.AreaID = ?", values);
  // Appends to the same values after the area numbers, just as its conditions follow theirs in the
  // text. Areas {13} with one code give "T02_CITY.AreaID = ? OR T02_CITY.CityID = ?".
  const std::string by_code = ConditionsWithOr(city_codes, "T02_CITY.CityID = ?", values);
  // The joining OR belongs only between two filled halves; either list may be empty, but not both.
  if (!conditions.empty() && !by_code.empty()) conditions += " OR ";
  conditions += by_code;
  return {"SELECT T02_CITY.AreaID, T02_CITY.CityID, T02_CITY.CityName, T01_AREA.AreaName "
          "FROM T02_CITY INNER JOIN T01_AREA ON T02_CITY.AreaID = T01_AREA.AreaID WHERE (" +
              conditions + ") ORDER BY T02_CITY.AreaID, T02_CITY.CityID",
          std::move(values)};
}

SqlStatement DeleteCategories() { return {"DELETE FROM T03_CATEGORY"}; }

SqlStatement InsertCategory(const std::string& code, const std::string& name) {
  return {"INSERT INTO T03_CATEGORY (CatCode, CatName) VALUES (?, ?)", {code, name}};
}

SqlStatement DeleteCities() { return {"DELETE FROM T02_CITY"}; }

SqlStatement InsertCity(int area_id, const std::string& code, const std::string& name) {
  return {"INSERT INTO T02_CITY (AreaID, CityID, CityName) VALUES (?, ?, ?)", {area_id, code, name}};
}

}  // namespace korvel::sql
