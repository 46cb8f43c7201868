// The areas and kinds of business of a command: --prefs P... (whole
// prefectures), --pref P --city NAME... (municipalities of one prefecture by
// name) and --city-code CODE... (municipalities of any prefectures by code),
// with --kind CODE... and --genre CODE..., read against the reference database
// into the same selection by codes the window builds. A prefecture is given by
// number or by name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "refdb/readers.h"

namespace CLI {
class App;
}

namespace korvel {
class Database;
}

namespace korvel::cli {

struct SelectionOptions {
  std::vector<std::string> prefs;  // numbers or names, UTF-8
  std::optional<std::string> pref;  // absent: --pref was not given
  std::vector<std::string> cities;  // UTF-8
  std::vector<std::string> city_codes;  // CityID, of any prefectures
  std::vector<std::string> kinds;
  std::vector<std::string> genres;

  bool Given() const {
    return !prefs.empty() || pref || !cities.empty() || !city_codes.empty() || !kinds.empty() || !genres.empty();
  }
};

void AddSelectionOptions(CLI::App& cmd, SelectionOptions& options);

// The usage error of options that do not make a selection, if any: a
// prefecture number outside 1 to 47, --prefs with --pref or --city, --pref
// without --city, no area at all, no kind of business. Names and codes are
// read with the database.
std::optional<std::string> CheckSelectionOptions(const SelectionOptions& options);

struct Selection {
  AreaSelection areas;
  std::vector<CategoryNode> kinds;  // the chosen kinds of business, in tree order
};

// Reads the selection; a usage error's text when the options name what the
// database does not hold (with the nearest codes for a mistyped one).
std::optional<std::string> ReadSelection(const SelectionOptions& options, Database& connection, Selection& selection);

// The number (from 1) of the prefecture given as a number or as a name: in
// full ("東京都") or without 都, 道, 府 or 県 when only one name fits ("東京").
// A usage error's text when none does. names: in number order.
std::optional<std::string> FindPrefecture(const std::string& given, const std::vector<std::string>& names,
                                          int& number);

}  // namespace korvel::cli
