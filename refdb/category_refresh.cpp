#include "refdb/category_refresh.h"

#include <string_view>
#include <vector>

#include "common/encoding.h"
#include "common/text.h"
#include "refdb/statements.h"

namespace korvel {

namespace {

// What a raw line contains is tested on its bytes as read (UTF-8).
bool RawContains(std::string_view line, std::string_view needle) {
  return line.find(needle) != std::string_view::npos;
}

bool IsGenreLine(const std::string& trimmed) { return StartsWith(trimmed, "<h2"); }

// Bytes 2 to 4 of the trimmed line are "li " and the line names the class "list-3".
bool IsKindLine(std::string_view line, const std::string& trimmed) {
  return trimmed.size() >= 4 && trimmed.compare(1, 3, "li ") == 0 && RawContains(line, "\"list-3\"");
}

std::string CutName(const std::string& converted) { return Trim(StripTags(converted)); }

// FetchGenreKinds: one genre page, one row per kind line after the first line.
// False when the page could not be fetched.
bool FetchGenreKinds(RefreshRun& run, const RefreshContext& ctx, const std::string& genre_code) {
  const auto lines = run.Fetch(ctx.site_root + "phonebook/" + genre_code + "/");
  if (!lines) return false;
  for (size_t i = 1; i < lines->size(); ++i) {
    const std::string_view line = (*lines)[i];
    const std::string trimmed = Trim(line);
    if (!IsKindLine(line, trimmed)) continue;
    const std::string converted = WellFormedOrEmpty(trimmed);
    const std::string code = CutCategoryCode(converted);
    if (code.empty()) continue;
    run.Insert(sql::InsertCategory(RemoveControls(code), RemoveControls(CutName(converted))));
  }
  return true;
}

const std::string& GenreStatusSuffix() {
  static const std::string s = "カテゴリ情報 取得中...";
  return s;
}

}  // namespace

std::string CutCategoryCode(const std::string& converted) {
  const std::optional<std::string> link = LinkAfterFirstSlash(converted);
  if (!link) return {};
  std::string code = ReplaceAllIgnoringCase(*link, "phonebook", "");
  code = ReplaceAll(code, "/", "");
  return Trim(code);
}

RefreshResult RefreshCategories(RefreshContext& ctx) {
  RefreshRun run(ctx, sql::DeleteCategories());
  int genre_counter = 0;
  if (const auto index = run.Fetch(ctx.site_root + "phonebook/")) {
    // The first line is never examined.
    for (size_t i = 1; i < index->size(); ++i) {
      const std::string trimmed = Trim((*index)[i]);
      if (!IsGenreLine(trimmed)) continue;
      const std::string converted = WellFormedOrEmpty(trimmed);
      const std::string code = CutCategoryCode(converted);
      const std::string name = CutName(converted);
      if (code.empty()) continue;
      // Control characters from a page would reach the database and the terminals that list it.
      run.Insert(sql::InsertCategory(RemoveControls(code), RemoveControls(name)));
      ++genre_counter;  // also when the insert failed: its kinds still follow
      if (!FetchGenreKinds(run, ctx, code)) break;
      run.ShowStatus(std::to_string(genre_counter) + GenreStatusSuffix());
    }
  }
  run.ShowStatus("", false);
  return run.Finish();
}

}  // namespace korvel
