/*
 * Turns the area and business options into a selection by codes, in three steps that must run in
 * order. AddSelectionOptions has CLI11 fill the options, CheckSelectionOptions refuses
 * combinations that make no selection without needing the database, and ReadSelection then looks
 * up names and codes in it. The checks return the text of the first error they meet, or nullopt
 * when all is well.
 */
#include "cli/selection_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <set>

#include "cli/nearest_codes.h"
#include "common/text.h"

namespace korvel::cli {

// CLI11 keeps references to the fields of o and writes them while parsing, so o must still exist
// then.
void AddSelectionOptions(CLI::App& cmd, SelectionOptions& o) {
  cmd.add_option("--prefs", o.prefs,
                 "Whole prefectures by number (1-47) or name (東京都, or 東京), see: korvel-cli list prefectures")
      ->type_name("P...");
  // When --pref is repeated the last one counts, as a single prefecture is wanted.
  cmd.add_option("--pref", o.pref, "One prefecture by number (1-47) or name, with --city")->type_name("P")->take_last();
  cmd.add_option("--city", o.cities, "Municipality of --pref by name (repeatable)");
  cmd.add_option("--city-code", o.city_codes,
                 "Municipality of any prefecture by code, e.g. 13101 (repeatable or comma-separated; see: korvel-cli "
                 "list cities N)")
      ->delimiter(',')
      ->type_name("CODE");
  cmd.add_option("--kind", o.kinds, "Kind of business by category code (repeatable; see: korvel-cli list categories)");
  cmd.add_option("--genre", o.genres, "Every kind of a genre, by genre code (repeatable)");
}

namespace {

// The prefectures are numbered in AreaID order; there are 47 of them.
constexpr int kPrefectures = 47;

// Nine digits at most keep std::stoi in range: 999999999 fits an int, while ten digits might not.
// A sign makes the text no number.
bool IsNumber(const std::string& text) {
  return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

// A number is checked at once, a name with the database.
std::optional<std::string> CheckPrefectureNumber(const std::string& given) {
  // The minus is dropped only to see whether a number was meant. "-3" is then refused below as a
  // prefecture number instead of being looked up later as a name; 東京都 has other characters and
  // passes on.
  const std::string digits = given.starts_with('-') ? given.substr(1) : given;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  // IsNumber has to stand before std::stoi, which would throw on a text of too many digits; such a
  // text gets the error below.
  if (IsNumber(given) && std::stoi(given) >= 1 && std::stoi(given) <= kPrefectures) return std::nullopt;
  return "there is no prefecture " + given + ": they are numbered 1 to " + std::to_string(kPrefectures) +
         " (korvel-cli list prefectures)";
}

// The codes of the genres (level 0) or of the kinds (level 1).
std::vector<std::string> CodesOfLevel(const std::vector<CategoryNode>& tree, int level) {
  std::vector<std::string> codes;
  for (const CategoryNode& node : tree)
    if (node.level == level) codes.push_back(node.code);
  return codes;
}

bool Holds(const std::vector<std::string>& codes, const std::string& code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

std::optional<std::string> FindPrefecture(const std::string& given, const std::vector<std::string>& names,
                                          int& number) {
  if (IsNumber(given)) {
    // number is written before its range is checked, so a caller may use it only when nullopt
    // comes back.
    number = std::stoi(given);
    if (number >= 1 && number <= static_cast<int>(names.size())) return std::nullopt;
    return "no prefecture " + given;
  }
  const std::string wanted = Trim(given);
  std::vector<int> fitting;
  // A full name wins outright, and the suffixes are tried only when there is none. 東京 equals no
  // full name, so 東京都 is found in the first round of the suffix loop.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == wanted) fitting = {static_cast<int>(i) + 1};
  if (fitting.empty()) {
    for (const char* suffix : {"都", "道", "府", "県"}) {
      for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == wanted + suffix) fitting.push_back(static_cast<int>(i) + 1);
    }
  }
  // Two or more fitting names are refused just like none, so a short name is never resolved by
  // guessing.
  if (fitting.size() == 1) {
    number = fitting.front();
    return std::nullopt;
  }
  return "no prefecture \"" + given + "\": give its number (1 to " + std::to_string(names.size()) +
         ") or its name as korvel-cli list prefectures shows it";
}

std::optional<std::string> CheckSelectionOptions(const SelectionOptions& o) {
  for (const std::string& given : o.prefs)
    if (auto err = CheckPrefectureNumber(given)) return err;
  if (o.pref)
    if (auto err = CheckPrefectureNumber(*o.pref)) return err;
  // Stands before the test of --prefs with --pref, so that --prefs with --city gets the message
  // about --city even when --pref is given too.
  if (!o.prefs.empty() && !o.cities.empty())
    return "--city goes with --pref N (one prefecture), not with --prefs (whole prefectures)";
  if (!o.prefs.empty() && o.pref) return "give either --prefs P... or --pref P --city NAME...";
  // --city-code is enough as an area by itself, and it may also be added to --prefs or to --pref
  // with --city.
  if (o.prefs.empty() && !o.pref && o.city_codes.empty())
    return "give --prefs P..., --pref P --city NAME... or --city-code CODE...";
  if (o.pref && o.cities.empty()) return "--pref needs at least one --city NAME";
  if (o.kinds.empty() && o.genres.empty()) return "give at least one --kind CODE or --genre CODE";
  return std::nullopt;
}

namespace {

// The municipalities of the area options, by code: --pref's --city names and
// every --city-code, each checked against the table.
std::optional<std::string> ReadMunicipalityCodes(const SelectionOptions& o, Database& connection,
                                                 const std::vector<std::string>& prefectures,
                                                 std::vector<std::string>& codes) {
  if (o.pref) {
    int pref = 0;
    // Success means that pref lies between 1 and the number of names, which the index pref - 1 in
    // the message below relies on.
    if (auto err = FindPrefecture(*o.pref, prefectures, pref)) return err;
    const std::vector<Municipality> towns = ReadMunicipalities(connection, pref);
    for (const std::string& city : o.cities) {
      // The name must match exactly; unlike a prefecture's, it is neither trimmed nor tried with
      // suffixes.
      const auto town = std::find_if(towns.begin(), towns.end(), [&](const Municipality& m) { return m.name == city; });
      if (town == towns.end()) return "no municipality \"" + city + "\" in " + prefectures[pref - 1];
      codes.push_back(town->code);
    }
  }
  if (o.city_codes.empty()) return std::nullopt;
  AreaSelection by_code;
  by_code.municipalities = o.city_codes;
  std::set<std::string> known;
  // A code counts as known when at least one work item comes back for it. One query covers all the
  // given codes, and the loop below then finds the first that is missing.
  for (const WorkItem& item : ReadWorkList(connection, by_code)) known.insert(item.municipality_code);
  for (const std::string& code : o.city_codes) {
    if (!known.count(code)) return "no municipality with code \"" + code + "\" (korvel-cli list cities N)";
    codes.push_back(code);
  }
  return std::nullopt;
}

}  // namespace

// Results are appended, so selection should come in empty; after an error it may be partly filled
// and is not to be used.
std::optional<std::string> ReadSelection(const SelectionOptions& o, Database& connection, Selection& selection) {
  const std::vector<std::string> prefectures = ReadPrefectureNames(connection);
  for (const std::string& given : o.prefs) {
    int n = 0;
    if (auto err = FindPrefecture(given, prefectures, n)) return err;
    selection.areas.prefectures.push_back(n);
  }
  if (auto err = ReadMunicipalityCodes(o, connection, prefectures, selection.areas.municipalities)) return err;

  // Kinds of business, in tree order.
  const std::vector<CategoryNode> tree = ReadCategoryTree(connection);
  const std::set<std::string> kinds(o.kinds.begin(), o.kinds.end());
  const std::set<std::string> genres(o.genres.begin(), o.genres.end());
  std::set<std::string> matched;
  std::string current_genre;
  // Relies on each genre standing before its own kinds in the tree. For a tree A, a1, a2, B, b1
  // with A and B as genres, --genre A takes a1 and a2, and B then changes current_genre, so b1 is
  // left out. A kind named by both --kind and --genre is still added once.
  for (const CategoryNode& node : tree) {
    if (node.level == 0) {
      current_genre = node.code;
      if (genres.count(node.code)) matched.insert(node.code);
      continue;
    }
    if (kinds.count(node.code) || genres.count(current_genre)) {
      selection.kinds.push_back(node);
      // Only codes the user gave are marked; a kind that came in through its genre needs no check
      // below.
      if (kinds.count(node.code)) matched.insert(node.code);
    }
  }
  const std::vector<std::string> genre_codes = CodesOfLevel(tree, 0), kind_codes = CodesOfLevel(tree, 1);
  for (const auto& code : kinds) {
    if (matched.count(code)) continue;
    // A code given to the wrong option is recognised before any spelling is suggested, since the
    // code itself is right.
    if (Holds(genre_codes, code)) return "\"" + code + "\" is a genre: give it as --genre " + code;
    return "no kind of business with code \"" + code + "\"" + DidYouMean(NearestCodes(code, kind_codes)) +
           " (korvel-cli list categories)";
  }
  for (const auto& code : genres) {
    if (matched.count(code)) continue;
    if (Holds(kind_codes, code)) return "\"" + code + "\" is a kind of business: give it as --kind " + code;
    return "no genre with code \"" + code + "\"" + DidYouMean(NearestCodes(code, genre_codes)) +
           " (korvel-cli list categories)";
  }
  return std::nullopt;
}

}  // namespace korvel::cli
