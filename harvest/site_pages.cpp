#include "harvest/site_pages.h"

#include "common/text.h"

namespace korvel {

namespace {

constexpr std::string_view kNumberedRowClass = "table-num-bg\"";
constexpr std::string_view kMunicipalityClass = "list-3\"";

// Characters 2 to 4 of a trimmed line.
bool HasTag(std::string_view trimmed, std::string_view tag) {
  return trimmed.size() >= 4 && trimmed.substr(1, 3) == tag;
}

// The cleaned text of a detail page's table header: the row's label.
bool IsHeaderOf(std::string_view trimmed, const std::string& label) {
  return IsTableHeader(trimmed) && Trim(StripTags(Utf8ToCp932Marked(trimmed))) == label;
}

}  // namespace

const SiteWords& Words() {
  static const SiteWords words;
  return words;
}

CountLineKind ClassifyCountLine(std::string_view line, std::string_view trimmed) {
  if (HasTag(trimmed, "li ")) return Contains(line, kMunicipalityClass) ? CountLineKind::Municipality : CountLineKind::Other;
  if (IsNumberedRow(line, trimmed)) return CountLineKind::NumberedRow;
  if (HasTag(trimmed, "h2 ") && Contains(Utf8ToCp932(trimmed), Words().popular_spots_heading)) return CountLineKind::End;
  return CountLineKind::Other;
}

bool IsNumberedRow(std::string_view line, std::string_view trimmed) {
  return StartsWith(trimmed, "<td") && Contains(line, kNumberedRowClass);
}

bool IsTableEnd(std::string_view trimmed) { return StartsWith(trimmed, "<for"); }

std::optional<std::string> EntryLink(std::string_view raw_line) {
  // A damaged byte is marked and later removed, so the rest of the link stays.
  std::optional<std::string> link = LinkAfterFirstSlash(Utf8ToCp932Marked(Trim(raw_line)));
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

}  // namespace korvel
