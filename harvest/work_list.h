// Turning the area selection into the run's work list through the reference database.
#pragma once

#include <string>
#include <vector>

namespace korvel {

class Query;

// The area selection as the window shows it (cp932 texts).
struct AreaSelection {
  int prefecture_index = 0;      // selected index of the prefecture box; 0 = all prefectures
  std::string prefecture_text;   // text of the selected item of the prefecture box
  struct Item {
    bool checked = false;
    std::string text;
  };
  std::vector<Item> items;       // rows of the area list, in list order
};

// Entries "CityID,<prefecture name><municipality name>", in the order the
// statements give them. Runs on the thread that owns query.
std::vector<std::string> BuildWorkList(Query& query, const AreaSelection& selection);

}  // namespace korvel
