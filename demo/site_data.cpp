/*
 * Loads the reference tables into vectors that refer to one another by position, then builds maps
 * from codes and ids to those positions. Because the links are indices and not pointers, a
 * SiteData can be copied or moved whole. Reordering a vector breaks them, and BuildIndex renews
 * the maps and the city lists but not the links between genres and kinds.
 */
#include "demo/site_data.h"

#include <exception>
#include <stdexcept>

#include "refdb/readers.h"
#include "refdb/refdb.h"

#include "platform/path_text.h"

namespace korvel::demo {

namespace {

int Lookup(const auto& index, const auto& key) {
  auto it = index.find(key);
  return it == index.end() ? -1 : it->second;
}

}  // namespace

int SiteData::FindArea(int area_id) const { return Lookup(area_index_, area_id); }
// The maps are keyed by std::string without a transparent hash, so the view has to become a string
// for find.
int SiteData::FindCity(std::string_view code) const { return Lookup(city_index_, std::string(code)); }
int SiteData::FindGenre(std::string_view code) const { return Lookup(genre_index_, std::string(code)); }
int SiteData::FindKind(std::string_view code) const { return Lookup(kind_index_, std::string(code)); }

void SiteData::BuildIndex() {
  area_index_.clear();
  city_index_.clear();
  genre_index_.clear();
  kind_index_.clear();
  // Areas go first because the city loop calls FindArea. Emptying each city list lets BuildIndex
  // run again without doubling entries.
  for (int i = 0; i < static_cast<int>(areas.size()); ++i) {
    areas[i].cities.clear();
    area_index_.emplace(areas[i].id, i);
  }
  for (int i = 0; i < static_cast<int>(cities.size()); ++i) {
    city_index_.emplace(cities[i].code, i);  // the first of a duplicated code wins
    int a = FindArea(cities[i].area_id);
    // A city whose area is unknown stays in cities and can be found by its code, but no area lists
    // it.
    if (a >= 0) areas[a].cities.push_back(i);
  }
  for (int i = 0; i < static_cast<int>(genres.size()); ++i) genre_index_.emplace(genres[i].code, i);
  for (int i = 0; i < static_cast<int>(kinds.size()); ++i) kind_index_.emplace(kinds[i].code, i);
}

std::optional<SiteData> LoadSiteData(const std::filesystem::path& db, std::string* error) {
  std::error_code ec;
  // With ec a file system error yields false instead of an exception, which matters here outside
  // the try.
  if (!std::filesystem::is_regular_file(db, ec)) {
    if (error) *error = "database not found: " + platform::PathToUtf8(db);
    return std::nullopt;
  }
  try {
    Database connection;
    if (!connection.SetUp(db, Database::Access::ReadOnly)) throw std::runtime_error("cannot open it");
    const ReferenceTables tables = ReadReferenceTables(connection);
    // The pages are UTF-8 like the names the database holds.
    SiteData data;
    for (const auto& area : tables.areas) data.areas.push_back({area.id, area.name, {}});
    for (const auto& city : tables.cities)
      data.cities.push_back({city.area_id, city.code, city.name});
    // Kinds before the first genre have no genre page to be listed on; they are left out.
    for (const auto& category : tables.categories) {
      std::string code = category.code;
      std::string name = category.name;
      if (IsGenreCode(code)) {
        data.genres.push_back({std::move(code), std::move(name), {}});
      } else if (!data.genres.empty()) {
        // The size before the push is the new kind's index. Codes of 3, 5, 5, 3 and 5 characters
        // give genre 0 kinds 0 and 1, and genre 1 kind 2.
        data.genres.back().kinds.push_back(static_cast<int>(data.kinds.size()));
        data.kinds.push_back({std::move(code), std::move(name), static_cast<int>(data.genres.size()) - 1});
      }
    }
    data.BuildIndex();
    return data;
  } catch (const DbError& e) {
    if (error) *error = "cannot read database " + platform::PathToUtf8(db) + ": " + e.reason();
    return std::nullopt;
  } catch (const std::exception& e) {
    if (error) *error = "cannot read database " + platform::PathToUtf8(db) + ": " + e.what();
    return std::nullopt;
  }
}

}  // namespace korvel::demo
