// The nine statements the system issues, as cp932 text with values spliced in.
#pragma once

#include <string>
#include <vector>

namespace korvel::sql {

std::string SelectAreaNames();                                    // 1
std::string SelectCityNames(int area_id);                         // 2
std::string SelectCategories();                                   // 3
std::string SelectCitiesOfAreas(const std::vector<int>& area_ids);  // 4
std::string SelectCitiesByName(int area_id, const std::vector<std::string>& names);  // 5
std::string DeleteCategories();                                   // 6
std::string InsertCategory(const std::string& code, const std::string& name);  // 7
std::string DeleteCities();                                       // 8
std::string InsertCity(int area_id, const std::string& code, const std::string& name);  // 9

}  // namespace korvel::sql
