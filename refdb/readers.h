// What the front ends and the run read from the reference database, as typed
// values (UTF-8 texts). Every read statement of the
// program is issued here; each reader takes the connection and throws DbError.
#pragma once

#include <string>
#include <vector>

namespace korvel {

class Database;

// One node of the category tree, in tree order.
struct CategoryNode {
  int level = 0;            // 0 genre (or a kind before any genre), 1 kind of business
  std::string parent_text;  // the genre's name for a kind; empty at level 0
  std::string text;         // CatName
  std::string code;         // CatCode
};

// One municipality of a run's work list.
struct WorkItem {
  std::string municipality_code;  // CityID
  std::string label;              // prefecture name + municipality name
  bool operator==(const WorkItem&) const = default;
};

// One municipality of a prefecture.
struct Municipality {
  std::string code;  // CityID
  std::string name;  // CityName
};

// Where a run looks, by codes: whole prefectures and single municipalities,
// of any number of prefectures. The window and the command line build it alike.
struct AreaSelection {
  std::vector<int> prefectures;             // whole prefectures by number (AreaID, 1-47)
  std::vector<std::string> municipalities;  // single municipalities by CityID, of any prefecture

  bool Empty() const { return prefectures.empty() && municipalities.empty(); }
  bool operator==(const AreaSelection&) const = default;
};

// Prefecture names; prefecture n (1-47) is entry n - 1.
std::vector<std::string> ReadPrefectureNames(Database& connection);

// Municipality names of prefecture area_id, in code order (the window's list).
std::vector<std::string> ReadMunicipalityNames(Database& connection, int area_id);

// Municipalities of prefecture area_id with their codes, in code order.
std::vector<Municipality> ReadMunicipalities(Database& connection, int area_id);

// The category tree in tree order: a code shorter than 4 bytes starts a genre;
// any other row is a kind under the current genre, or a top-level node when no
// genre came before it.
std::vector<CategoryNode> ReadCategoryTree(Database& connection);

// The work list of a selection: every municipality of its prefectures and each
// of its municipalities once, by prefecture number, then municipality code. A
// code the table does not hold adds nothing.
std::vector<WorkItem> ReadWorkList(Database& connection, const AreaSelection& selection);

// The three tables whole, in their keys' order (cp932 texts): what a stand-in
// of the site serves.
struct ReferenceTables {
  struct Area {
    int id = 0;  // AreaID
    std::string name;
  };
  struct City {
    int area_id = 0;
    std::string code;  // CityID
    std::string name;
  };
  struct Category {
    std::string code;  // CatCode
    std::string name;
  };
  std::vector<Area> areas;
  std::vector<City> cities;
  std::vector<Category> categories;
};
ReferenceTables ReadReferenceTables(Database& connection);

}  // namespace korvel
