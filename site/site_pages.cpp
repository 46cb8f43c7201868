#include "site/site_pages.h"

#include "common/encoding.h"
#include "common/text.h"
#include "site/ascii_case.h"
#include "site/page_paths.h"
#include "site/site_links.h"

namespace korvel {

namespace {

constexpr std::string_view kNumberedRowClass = "table-num-bg\"";
constexpr std::string_view kMunicipalityClass = "list-3\"";
constexpr std::string_view kNoResultClass = "class=\"no-result\"";
constexpr std::string_view kCityMarkerClass = "class=\"rb\"";
constexpr std::string_view kKindClass = "\"list-3\"";

// Characters 2 to 4 of a trimmed line.
bool HasTag(std::string_view trimmed, std::string_view tag) {
  return trimmed.size() >= 4 && trimmed.substr(1, 3) == tag;
}

// The cleaned text of a detail page's table header: the row's label.
bool IsHeaderOf(std::string_view trimmed, std::string_view label) {
  return IsTableHeader(trimmed) && Trim(StripTags(MarkDamagedUtf8(trimmed))) == label;
}

// The refresh's lines are UTF-8, where an ASCII byte is always a character of
// its own: these look at bytes, unlike the cp932 helpers of common/text.h.
bool HasBytes(std::string_view line, std::string_view needle) { return line.find(needle) != std::string_view::npos; }

// text without every occurrence of word, ASCII case ignored.
std::string WithoutWord(std::string_view text, std::string_view word) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    if (at + word.size() <= text.size() && SameIgnoringCase(text, at, word)) {
      at += word.size();
    } else {
      out += text[at++];
    }
  }
  return out;
}

// The code in a link: the link without its path word and its slashes.
std::string CodeOfLink(std::string_view line, std::string_view path_word) {
  const std::optional<std::string> link = LinkOnLine(line);
  if (!link) return {};
  return Trim(WithoutWord(WithoutWord(*link, path_word), "/"));
}

}  // namespace

CountLineKind ClassifyCountLine(std::string_view line, std::string_view trimmed) {
  if (HasTag(trimmed, "li ")) return Contains(line, kMunicipalityClass) ? CountLineKind::Municipality : CountLineKind::Other;
  if (IsNumberedRow(line, trimmed)) return CountLineKind::NumberedRow;
  if (HasTag(trimmed, "h2 ") && Contains(trimmed, Words().popular_spots_heading)) return CountLineKind::End;
  return CountLineKind::Other;
}

bool IsNoResultNote(std::string_view trimmed) { return StartsWith(trimmed, "<p") && Contains(trimmed, kNoResultClass); }

bool IsNumberedRow(std::string_view line, std::string_view trimmed) {
  return StartsWith(trimmed, "<td") && Contains(line, kNumberedRowClass);
}

bool IsTableEnd(std::string_view trimmed) { return StartsWith(trimmed, "<for"); }

std::optional<std::string> EntryLink(std::string_view raw_line) {
  // A damaged byte is marked and later removed, so the rest of the link stays.
  std::optional<std::string> link = LinkOnLine(MarkDamagedUtf8(TrimmedView(raw_line)));
  if (link) link->erase(0, 1);  // the address is relative to the site's root
  return link;
}

bool IsTitleHeading(std::string_view trimmed) { return StartsWith(trimmed, "<h1"); }
bool IsListLabel(std::string_view trimmed) { return StartsWith(trimmed, "<dt"); }
bool IsTableHeader(std::string_view trimmed) { return StartsWith(trimmed, "<th"); }

bool IsCategoryPage(const PageLines& lines) {
  for (const std::string_view line : lines)
    if (ClassifyCountLine(line, TrimmedView(line)) != CountLineKind::Other) return true;
  return false;
}

bool IsListingPage(const PageLines& lines) {
  std::string_view before;  // the last line that was not blank
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view trimmed = TrimmedView(lines[i]);
    if (IsNumberedRow(lines[i], trimmed) && i + kEntryLinkBelow < lines.size() &&
        EntryLink(lines[i + kEntryLinkBelow]))
      return true;
    // A listing without entries still has its table, ended by the form; a
    // login form stands on its own.
    if (IsTableEnd(trimmed)) return StartsWith(before, "</table");
    if (!trimmed.empty()) before = trimmed;
  }
  return false;
}

bool IsDetailPage(const PageLines& lines) {
  bool title = false, rows = false;
  for (const std::string_view line : lines) {
    const std::string_view trimmed = TrimmedView(line);
    if (IsTitleHeading(trimmed)) title = true;
    if (!rows && (IsHeaderOf(trimmed, Words().address) || IsHeaderOf(trimmed, Words().map_code))) rows = true;
    if (title && rows) return true;
  }
  return false;
}

bool IsPageOfKind(const PageLines& lines, PageKind kind) {
  switch (kind) {
    case PageKind::Category: return IsCategoryPage(lines);
    case PageKind::Listing: return IsListingPage(lines);
    case PageKind::Detail: return IsDetailPage(lines);
  }
  return false;
}

bool IsCityMarkerLine(std::string_view line) {
  return StartsWith(TrimmedView(line), "<sp") && HasBytes(line, kCityMarkerClass);
}

bool IsCityLinkLine(std::string_view line) { return HasBytes(line, kAddressLinkPath); }

bool IsGenreLine(std::string_view trimmed) { return StartsWith(trimmed, "<h2"); }

bool IsKindLine(std::string_view line, std::string_view trimmed) {
  return HasTag(trimmed, "li ") && HasBytes(line, kKindClass);
}

std::string CutCityCode(const std::string& trimmed) { return CodeOfLink(trimmed, kAddressLinkPath); }

std::string CutCityName(const std::string& trimmed) {
  std::string name = Trim(StripTags(trimmed));
  // What is left of a tag begun on the line before ends at the first ">".
  if (const size_t gt = name.find('>'); gt != std::string::npos) name = Trim(name.substr(gt + 1));
  return name;
}

std::string CutCategoryCode(const std::string& trimmed) { return CodeOfLink(trimmed, kCategoryPathWord); }

std::string CutCategoryName(const std::string& trimmed) { return Trim(StripTags(trimmed)); }

bool IsEmptySlotName(std::string_view name) { return HasBytes(name, "&nbsp;"); }

bool IsAddressPage(const PageLines& lines) {
  for (size_t k = 0; k + 1 < lines.size(); ++k)
    if (IsCityMarkerLine(lines[k]) && IsCityLinkLine(lines[k + 1])) return true;
  return false;
}

bool IsCategoryIndexPage(const PageLines& lines) {
  for (size_t i = kCategoryEntriesFrom; i < lines.size(); ++i)
    if (IsGenreLine(TrimmedView(lines[i]))) return true;
  return false;
}

bool IsGenrePage(const PageLines& lines) {
  for (size_t i = kCategoryEntriesFrom; i < lines.size(); ++i)
    if (IsKindLine(lines[i], TrimmedView(lines[i]))) return true;
  return false;
}

}  // namespace korvel
