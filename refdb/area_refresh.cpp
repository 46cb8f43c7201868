#include "refdb/area_refresh.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "common/encoding.h"
#include "common/text.h"
#include "refdb/statements.h"

namespace korvel {

namespace {

constexpr int kPrefectureCount = 47;

// What a raw line contains is tested on its bytes as read (UTF-8).
bool RawContains(std::string_view line, std::string_view needle) {
  return line.find(needle) != std::string_view::npos;
}

bool IsMarkerLine(std::string_view line) {
  return StartsWith(Trim(line), "<sp") && RawContains(line, "class=\"rb\"");
}

// Inserts one row per marker line whose next line is a usable link line. The
// link line is examined in its turn like any other line.
void ImportCities(RefreshRun& run, int area_id, const PageLines& lines) {
  for (size_t k = 0; k < lines.size(); ++k) {
    if (!IsMarkerLine(lines[k])) continue;
    if (k + 1 == lines.size() || !RawContains(lines[k + 1], "/address/")) continue;
    const std::string converted = WellFormedOrEmpty(Trim(lines[k + 1]));
    const std::string code = CutCityCode(converted);
    if (code.empty()) continue;
    const std::string name = CutCityName(converted);
    if (name.empty() || Contains(name, "&nbsp;")) continue;
    run.Insert(sql::InsertCity(area_id, RemoveControls(code), RemoveControls(name)));
  }
}

const std::string& AreaStatusSuffix() {
  static const std::string s = "/47 取得中...";
  return s;
}

}  // namespace

std::string CutCityCode(const std::string& converted) {
  const std::optional<std::string> link = LinkAfterFirstSlash(converted);
  if (!link) return {};
  std::string code = ReplaceAllIgnoringCase(*link, "/address/", "");
  code = ReplaceAll(code, "/", "");
  return Trim(code);
}

std::string CutCityName(const std::string& converted) {
  std::string name = Trim(StripTags(converted));
  // What is left of a tag begun on the line before ends at the first ">".
  if (const size_t gt = name.find('>'); gt != std::string::npos) name = Trim(name.substr(gt + 1));
  return name;
}

std::string AddressPageAddress(const std::string& site_root, int area_id) {
  char number[16];
  std::snprintf(number, sizeof number, "%2.2d", area_id);
  return site_root + "address/" + number + "/";
}

RefreshResult RefreshAreas(RefreshContext& ctx) {
  RefreshRun run(ctx, sql::DeleteCities());
  for (int area_id = 1; area_id <= kPrefectureCount; ++area_id) {
    const auto lines = run.Fetch(AddressPageAddress(ctx.site_root, area_id));
    if (!lines) break;
    ImportCities(run, area_id, *lines);
    run.ShowStatus(std::to_string(area_id) + AreaStatusSuffix());
  }
  return run.Finish();
}

}  // namespace korvel
