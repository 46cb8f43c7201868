#include "refdb/statements.h"

#include "refdb/refdb.h"

namespace korvel::sql {

namespace {

// Joins one condition per item with " OR ".
template <typename Item, typename MakeCondition>
std::string JoinWithOr(const std::vector<Item>& items, MakeCondition condition) {
  std::string joined;
  for (const Item& item : items) {
    if (!joined.empty()) joined += " OR ";
    joined += condition(item);
  }
  return joined;
}

}  // namespace

std::string SelectAreaNames() { return "SELECT AreaName AS AREANAME FROM T01_AREA ORDER BY AreaID"; }

std::string SelectCityNames(int area_id) {
  return "SELECT CityName AS AREANAME FROM T02_CITY WHERE AreaID = " + std::to_string(area_id) +
         " ORDER BY CityID";
}

std::string SelectCategories() { return "SELECT CatCode, CatName FROM T03_CATEGORY ORDER BY ID;"; }

std::string SelectCitiesOfAreas(const std::vector<int>& area_ids) {
  const std::string conditions =
      JoinWithOr(area_ids, [](int id) { return "T02_CITY.AreaID = " + std::to_string(id); });
  return "SELECT T02_CITY.AreaID, T02_CITY.CityID, T02_CITY.CityName, T01_AREA.AreaName "
         "FROM T02_CITY INNER JOIN T01_AREA ON T02_CITY.AreaID = T01_AREA.AreaID WHERE (" +
         conditions + ") ORDER BY T02_CITY.AreaID, T02_CITY.CityID";
}

std::string SelectCitiesByName(int area_id, const std::vector<std::string>& names) {
  const std::string conditions =
      JoinWithOr(names, [](const std::string& name) { return "CityName = " + QuoteText(name); });
  return "SELECT CityID, CityName FROM T02_CITY WHERE ((" + conditions +
         ") AND (AreaID = " + std::to_string(area_id) + ")) ORDER BY CityID";
}

std::string DeleteCategories() { return "DELETE FROM T03_CATEGORY"; }

std::string InsertCategory(const std::string& code, const std::string& name) {
  return "INSERT INTO T03_CATEGORY (CatCode, CatName) VALUES (" + QuoteText(code) + ", " +
         QuoteText(name) + ")";
}

std::string DeleteCities() { return "DELETE FROM T02_CITY"; }

std::string InsertCity(int area_id, const std::string& code, const std::string& name) {
  return "INSERT INTO T02_CITY (AreaID, CityID, CityName) VALUES (" + std::to_string(area_id) +
         ", " + QuoteText(code) + ", " + QuoteText(name) + ")";
}

}  // namespace korvel::sql
