#include "refresh/area_refresh.h"

#include <string>

#include "common/text.h"
#include "site/page_paths.h"
#include "site/site_pages.h"

namespace korvel {

namespace {

constexpr int kPrefectureCount = 47;

// Inserts one row per marker line whose next line is a usable link line. The
// link line is examined in its turn like any other line.
void ImportCities(RefreshRun& run, int area_id, const PageLines& lines) {
  for (size_t k = 0; k + 1 < lines.size(); ++k) {
    if (!IsCityMarkerLine(lines[k]) || !IsCityLinkLine(lines[k + 1]) || !IsWholeUtf8(lines[k + 1])) continue;
    const std::string link_line = Trim(lines[k + 1]);
    const std::string code = CutCityCode(link_line);
    if (code.empty()) continue;
    const std::string name = CutCityName(link_line);
    if (name.empty() || IsEmptySlotName(name)) continue;
    // Control characters from a page would reach the database and the terminals that list it.
    run.InsertCity(area_id, RemoveControls(code), RemoveControls(name));
  }
}

}  // namespace

RefreshResult RefreshAreas(RefreshContext& ctx) {
  RefreshRun run(ctx, ReferenceTable::Cities);
  for (int area_id = 1; area_id <= kPrefectureCount; ++area_id) {
    const auto lines = run.Fetch(AddressPagePath(area_id));
    if (!lines) break;
    // A page without the address page's lines names no municipality.
    if (IsAddressPage(*lines)) ImportCities(run, area_id, *lines);
    run.ShowStatus(std::to_string(area_id) + "/" + std::to_string(kPrefectureCount) + " 取得中...");
  }
  return run.Finish();
}

}  // namespace korvel
