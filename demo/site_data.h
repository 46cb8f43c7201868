// The prefectures, municipalities and categories the demo site serves, as the
// reference database holds them (UTF-8, like the pages).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvel::demo {

struct City {
  int area_id = 0;
  std::string code;  // CityID
  std::string name;  // CityName
};

struct Area {
  int id = 0;  // AreaID, the prefecture number
  std::string name;
  std::vector<int> cities;  // indices into SiteData::cities, in CityID order
};

struct Kind {
  std::string code;
  std::string name;
  int genre = 0;  // index into SiteData::genres
};

struct Genre {
  std::string code;
  std::string name;
  std::vector<int> kinds;  // indices into SiteData::kinds, in ID order
};

struct SiteData {
  std::vector<Area> areas;    // AreaID order
  std::vector<City> cities;   // AreaID, then CityID order
  std::vector<Genre> genres;  // ID order
  std::vector<Kind> kinds;    // ID order

  // -1 when absent.
  int FindArea(int area_id) const;
  int FindCity(std::string_view code) const;
  int FindGenre(std::string_view code) const;
  int FindKind(std::string_view code) const;

  void BuildIndex();  // after the vectors are filled

 private:
  std::unordered_map<int, int> area_index_;
  std::unordered_map<std::string, int> city_index_, genre_index_, kind_index_;
};

// A genre is a category whose code has at most three characters; the rows after
// it up to the next genre are its kinds of business.
inline bool IsGenreCode(std::string_view code) { return code.size() <= 3; }

// Reads the three tables. On failure returns nothing and sets *error.
std::optional<SiteData> LoadSiteData(const std::filesystem::path& db, std::string* error);

}  // namespace korvel::demo
