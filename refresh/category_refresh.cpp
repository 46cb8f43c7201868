#include "refresh/category_refresh.h"

#include <string>
#include <string_view>

#include "common/text.h"
#include "site/page_paths.h"
#include "site/site_pages.h"

namespace korvel {

namespace {

// The code and name of a genre or kind line; an empty code when it names none.
struct Category {
  std::string code;
  std::string name;
};

Category CategoryOfLine(const std::string& trimmed) {
  if (!IsWholeUtf8(trimmed)) return {};
  // Control characters from a page would reach the database and the terminals that list it.
  return {RemoveControls(CutCategoryCode(trimmed)), RemoveControls(CutCategoryName(trimmed))};
}

// One genre page, one row per kind line. False when the page could not be fetched.
bool FetchGenreKinds(RefreshRun& run, const std::string& genre_code) {
  const auto lines = run.Fetch(GenrePagePath(genre_code));
  if (!lines) return false;
  if (!IsGenrePage(*lines)) return true;  // a genre without kinds
  for (size_t i = kCategoryEntriesFrom; i < lines->size(); ++i) {
    const std::string_view line = (*lines)[i];
    const std::string trimmed = Trim(line);
    if (!IsKindLine(line, trimmed)) continue;
    const Category kind = CategoryOfLine(trimmed);
    if (!kind.code.empty()) run.InsertCategory(kind.code, kind.name);
  }
  return true;
}

}  // namespace

RefreshResult RefreshCategories(RefreshContext& ctx) {
  RefreshRun run(ctx, ReferenceTable::Categories);
  int genre_counter = 0;
  const auto index = run.Fetch(std::string(kCategoryIndexPath));
  if (index && IsCategoryIndexPage(*index)) {
    for (size_t i = kCategoryEntriesFrom; i < index->size(); ++i) {
      const std::string trimmed = Trim((*index)[i]);
      if (!IsGenreLine(trimmed)) continue;
      const Category genre = CategoryOfLine(trimmed);
      if (genre.code.empty()) continue;
      run.InsertCategory(genre.code, genre.name);
      ++genre_counter;  // also when the insert failed: its kinds still follow
      if (!FetchGenreKinds(run, genre.code)) break;
      run.ShowStatus(std::to_string(genre_counter) + "カテゴリ情報 取得中...");
    }
  }
  run.ShowStatus("");
  return run.Finish();
}

}  // namespace korvel
