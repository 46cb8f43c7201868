// The statements the system issues, as UTF-8 text with a "?" for each
// value; the values travel beside the text and are bound, never spliced in.
#pragma once

#include <string>
#include <vector>

#include "refdb/refdb.h"

namespace korvel::sql {

SqlStatement SelectAreaNames();
SqlStatement SelectCityNames(int area_id);
SqlStatement SelectCategories();
SqlStatement SelectAreas();
SqlStatement SelectAllCities();
SqlStatement SelectCitiesOfAreas(const std::vector<int>& area_ids);
SqlStatement SelectCitiesByName(int area_id, const std::vector<std::string>& names);
SqlStatement DeleteCategories();
SqlStatement InsertCategory(const std::string& code, const std::string& name);
SqlStatement DeleteCities();
SqlStatement InsertCity(int area_id, const std::string& code, const std::string& name);

}  // namespace korvel::sql
