#include "cli/selection_options.h"

#include <CLI/CLI.hpp>

#include <set>

#include "common/encoding.h"
#include "common/text.h"

namespace korvel::cli {

void AddSelectionOptions(CLI::App& cmd, SelectionOptions& o) {
  cmd.add_option("--prefs", o.prefs, "Whole prefectures by number (1-47, see: korvel-cli list prefectures)")
      ->type_name("N...");
  cmd.add_option("--pref", o.pref, "One prefecture by number (1-47), with --city")->type_name("N");
  cmd.add_option("--city", o.cities, "Municipality of --pref by name (repeatable)");
  cmd.add_option("--kind", o.kinds, "Kind of business by category code (repeatable; see: korvel-cli list categories)");
  cmd.add_option("--genre", o.genres, "Every kind of a genre, by genre code (repeatable)");
}

namespace {

// The prefectures are numbered in AreaID order; there are 47 of them.
constexpr int kPrefectures = 47;

std::optional<std::string> CheckPrefectureNumber(int n) {
  if (n >= 1 && n <= kPrefectures) return std::nullopt;
  return "there is no prefecture " + std::to_string(n) + ": they are numbered 1 to " + std::to_string(kPrefectures) +
         " (korvel-cli list prefectures)";
}

}  // namespace

std::optional<std::string> CheckSelectionOptions(const SelectionOptions& o) {
  for (int n : o.prefs)
    if (auto err = CheckPrefectureNumber(n)) return err;
  if (o.pref)
    if (auto err = CheckPrefectureNumber(*o.pref)) return err;
  if (!o.prefs.empty() && !o.cities.empty())
    return "--city goes with --pref N (one prefecture), not with --prefs (whole prefectures)";
  if (o.prefs.empty() == !o.pref) return "give either --prefs N... or --pref N --city NAME...";
  if (o.pref && o.cities.empty()) return "--pref needs at least one --city NAME";
  if (o.kinds.empty() && o.genres.empty()) return "give at least one --kind CODE or --genre CODE";
  return std::nullopt;
}

std::optional<std::string> ReadSelection(const SelectionOptions& o, Query& query, Selection& selection) {
  // Areas, as the window's prefecture box and area list would hold them.
  AreaSelection& areas = selection.areas;
  const auto prefectures = ReadPrefectureNames(query);
  if (!o.pref) {
    for (const auto& name : prefectures) areas.items.push_back({false, " " + name});
    for (int n : o.prefs) {
      if (n < 1 || n > static_cast<int>(prefectures.size())) return "no prefecture " + std::to_string(n);
      areas.items[n - 1].checked = true;
    }
  } else {
    const int pref = *o.pref;
    if (pref < 1 || pref > static_cast<int>(prefectures.size())) return "no prefecture " + std::to_string(pref);
    areas.prefecture_index = pref;
    areas.prefecture_text = prefectures[pref - 1];
    for (const auto& name : ReadMunicipalityNames(query, pref))
      areas.items.push_back({false, " " + name});
    for (const auto& city : o.cities) {
      const std::string wanted = Utf8ToCp932(city);
      bool found = false;
      for (auto& item : areas.items)
        if (Trim(item.text) == wanted) item.checked = found = true;
      if (!found) return "no municipality \"" + city + "\" in " + Cp932ToUtf8(areas.prefecture_text);
    }
  }

  // Kinds of business, in tree order.
  const std::vector<CategoryNode> tree = ReadCategoryTree(query);
  const std::set<std::string> kinds(o.kinds.begin(), o.kinds.end());
  const std::set<std::string> genres(o.genres.begin(), o.genres.end());
  std::set<std::string> matched;
  std::string current_genre;
  for (const CategoryNode& node : tree) {
    if (node.level == 0) {
      current_genre = node.code;
      if (genres.count(node.code)) matched.insert(node.code);
      continue;
    }
    if (kinds.count(node.code) || genres.count(current_genre)) {
      selection.kinds.push_back(node);
      if (kinds.count(node.code)) matched.insert(node.code);
    }
  }
  for (const auto& code : kinds)
    if (!matched.count(code)) return "no kind of business with code \"" + code + "\"";
  for (const auto& code : genres)
    if (!matched.count(code)) return "no genre with code \"" + code + "\"";
  return std::nullopt;
}

}  // namespace korvel::cli
