#include "site/category_page.h"

#include "site/page_contract.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "common/text.h"
#include "site/site_pages.h"

namespace korvel {

namespace {

// The end of a municipality line where its count is looked for: "（12）</li>"
// and up to 17 digits; each bracket takes three bytes in UTF-8.
constexpr size_t kCountTailBytes = 28;

// The number between the full-width brackets near the end of a municipality line,
// or nothing when the brackets are not there.
std::optional<int> CountInBrackets(std::string_view line) {
  const std::string_view tail = line.substr(line.size() - std::min(line.size(), kCountTailBytes));
  const size_t open = tail.find(Words().open_bracket);
  if (open == std::string_view::npos) return std::nullopt;
  const std::string_view rest = tail.substr(open + Words().open_bracket.size());
  const size_t close = rest.find(Words().close_bracket);
  if (close == std::string_view::npos) return std::nullopt;
  return ReadWholeNumber(rest.substr(0, close));
}

// The "/" + category code + "/" + municipality code + "/" of a pair.
std::string PairMarker(const std::string& city_id, const std::string& cat_code) {
  return "/" + cat_code + "/" + city_id + "/";
}

// A numbered row's number becomes the count; any row above 0 makes it approximate.
void ReadNumberedRow(std::string_view trimmed, ListingCountScan& running) {
  running.count = ReadWholeNumber(Trim(StripTags(trimmed)));
  if (running.count > 0) running.approximate = true;
}

// Calls on_city with the text between "/" + cat_code + "/" and the next "/",
// wherever that pair marker begins on the line.
template <typename OnCity>
void ForEachPairMarker(std::string_view line, const std::string& cat_code, OnCity on_city) {
  const std::string head = "/" + cat_code + "/";
  for (size_t i = line.find(head); i != std::string_view::npos; i = line.find(head, i + 1)) {
    const size_t from = i + head.size();
    const size_t slash = line.find('/', from);
    if (slash == std::string_view::npos) return;
    on_city(line.substr(from, slash - from));
  }
}

}  // namespace

ListingCountScan ScanListingCount(const PageLines& lines, const std::string& city_id, const std::string& cat_code,
                                  const std::atomic<bool>* stop) {
  const std::string pair_marker = PairMarker(city_id, cat_code);
  ListingCountScan result;
  for (const std::string_view line : lines) {
    const std::string trimmed = Trim(line);
    switch (ClassifyCountLine(line, trimmed)) {
      case CountLineKind::Municipality: {
        if (Contains(trimmed, pair_marker)) {
          if (auto count = CountInBrackets(trimmed)) result.count = *count;
          return result;
        }
        break;
      }
      case CountLineKind::NumberedRow: ReadNumberedRow(trimmed, result); break;
      case CountLineKind::End: return result;
      case CountLineKind::Other: break;
    }
    if (stop != nullptr && stop->load()) return result;
  }
  return result;
}

std::optional<CountsByCity> ScanListingCounts(const PageLines& lines, const std::string& cat_code,
                                              const std::vector<std::string>& city_ids,
                                              const std::atomic<bool>* stop) {
  const std::set<std::string, std::less<>> wanted(city_ids.begin(), city_ids.end());
  CountsByCity found;
  ListingCountScan running;
  for (const std::string_view line : lines) {
    if (found.size() == wanted.size()) break;
    const std::string trimmed = Trim(line);
    const CountLineKind kind = ClassifyCountLine(line, trimmed);
    if (kind == CountLineKind::End) break;
    if (kind == CountLineKind::NumberedRow) ReadNumberedRow(trimmed, running);
    if (kind == CountLineKind::Municipality) {
      std::optional<std::optional<int>> brackets;  // read once, when a wanted marker is on the line
      ForEachPairMarker(trimmed, cat_code, [&](std::string_view city) {
        const auto it = wanted.find(city);
        if (it == wanted.end() || found.count(city)) return;
        if (!brackets) brackets = CountInBrackets(trimmed);
        found[*it] = {brackets->value_or(running.count), running.approximate};
      });
    }
    if (stop != nullptr && stop->load()) return std::nullopt;
  }
  // A municipality the page does not name gets what the scan ended with.
  for (const std::string& city : wanted) found.try_emplace(city, running);
  return found;
}

std::optional<PagePart> MissingFromCategoryPage(const PageLines& lines) {
  bool listed = false;  // municipality lines, numbered rows or the note that none is listed
  for (const std::string_view line : lines) {
    const std::string trimmed = Trim(line);
    switch (ClassifyCountLine(line, trimmed)) {
      case CountLineKind::Municipality:
        if (!CountInBrackets(trimmed)) return PagePart::MunicipalityCount;
        listed = true;
        break;
      case CountLineKind::NumberedRow: listed = true; break;
      case CountLineKind::End: return listed ? std::nullopt : std::optional<PagePart>(PagePart::MunicipalityList);
      case CountLineKind::Other:
        if (IsNoResultNote(trimmed)) listed = true;
        break;
    }
  }
  return PagePart::ListEnd;
}

}  // namespace korvel
