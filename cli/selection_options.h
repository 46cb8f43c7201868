// The areas and kinds of business of a command: --prefs N... or --pref N
// --city NAME..., with --kind CODE... and --genre CODE..., read against the
// reference database as the window's boxes would hold them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "refdb/readers.h"

namespace CLI {
class App;
}

namespace korvel {
class Query;
}

namespace korvel::cli {

struct SelectionOptions {
  std::vector<int> prefs;
  std::optional<int> pref;  // absent: --pref was not given
  std::vector<std::string> cities;  // UTF-8
  std::vector<std::string> kinds;
  std::vector<std::string> genres;

  bool Given() const { return !prefs.empty() || pref || !cities.empty() || !kinds.empty() || !genres.empty(); }
};

void AddSelectionOptions(CLI::App& cmd, SelectionOptions& options);

// The usage error of options that do not make a selection, if any: a
// prefecture number outside 1 to 47, --prefs with --pref or --city, --pref
// without --city, no kind of business.
std::optional<std::string> CheckSelectionOptions(const SelectionOptions& options);

struct Selection {
  AreaSelection areas;
  std::vector<CategoryNode> kinds;  // the chosen kinds of business, in tree order
};

// Reads the selection; a usage error's text when the options name what the
// database does not hold.
std::optional<std::string> ReadSelection(const SelectionOptions& options, Query& query, Selection& selection);

}  // namespace korvel::cli
