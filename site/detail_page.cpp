#include "site/detail_page.h"

#include <optional>
#include <string_view>

#include "common/encoding.h"
#include "common/text.h"
#include "site/ascii_case.h"
#include "site/site_pages.h"

namespace korvel {

namespace {

using namespace column;

constexpr size_t kPostalCodeBytes = 10;

struct Page {
  const PageLines& lines;
  const std::atomic<bool>* stop;

  size_t Count() const { return lines.size(); }
  bool Has(size_t k) const { return k < lines.size(); }
  bool Stopped() const { return stop != nullptr && stop->load(); }
  std::string Trimmed(size_t k) const { return Trim(lines[k]); }
  // Damaged bytes are marked, so a value keeps what can be read of it.
  std::string Converted(size_t k) const { return MarkDamagedUtf8(TrimmedView(k)); }
  std::string Cleaned(size_t k) const { return Trim(StripTags(Converted(k))); }
  std::string_view TrimmedView(size_t k) const { return korvel::TrimmedView(lines[k]); }
};

std::string CleanedName(const Page& page, size_t k) {
  return Trim(ReplaceAll(page.Cleaned(k), Words().wide_space, " "));
}

// "...|longitude,latitude&..." on the third line below the heading.
void ReadPosition(const Page& page, size_t k, ResultRow& row) {
  const std::string line = page.Converted(k);
  const size_t bar = line.find('|');
  if (bar == std::string::npos) return;
  const std::string_view after_bar = std::string_view(line).substr(bar + 1);
  const size_t amp = after_bar.find('&');
  if (amp == std::string_view::npos) return;
  const std::string_view position = after_bar.substr(0, amp);
  const size_t comma = position.find(',');
  if (comma == std::string_view::npos) return;
  row[kLongitude] = position.substr(0, comma);
  row[kLatitude] = position.substr(comma + 1);
}

// Joins the link texts below marker line i until an end marker; the last line
// of the page is never looked at. Only the last marker's block counts, so the
// scan reads it once after the walk: a page of many markers stays linear.
std::string ReadListBlock(const Page& page, size_t i, std::string_view end1, std::string_view end2,
                          bool drop_nbsp) {
  std::string collected;
  bool has_readable = false;
  for (size_t j = 1; !page.Stopped() && i + j + 1 < page.Count(); ++j) {
    const std::string line = page.Converted(i + j);
    const std::string_view head = std::string_view(line).substr(0, 3);
    if (head == end1 || head == end2) break;
    if (head != "<a ") continue;
    std::string item = Trim(StripTags(line));
    if (drop_nbsp) item = Trim(ReplaceAllIgnoringCase(item, "&nbsp;", ""));
    if (item.empty()) continue;
    // An item that is only damaged bytes keeps its marks (they are counted)
    // but gets no separator: it leaves nothing in the value.
    const bool readable = !RemoveControls(item).empty();
    if (readable && has_readable) collected += Words().list_separator;
    has_readable = has_readable || readable;
    collected += item;
  }
  return Trim(collected);
}

// Postal code (with its mark) and address from the line below the label.
void ReadAddress(const Page& page, size_t i, ResultRow& row) {
  if (!page.Has(i + 1)) return;
  std::string text = Trim(StripTags(ReplaceAllIgnoringCase(page.Converted(i + 1), "<br>", " ")));
  if (Contains(text, Words().postal_mark)) {
    // Ten bytes of the cp932 file, less when the tenth would split a
    // double-byte character: the character then stays with the address.
    row[kPostalCode] = CutToCp932Width(text, kPostalCodeBytes);
    text.erase(0, row[kPostalCode].size());
  }
  row[kAddress] = Trim(ToHalfWidth(Trim(text)));
  if (row[kAddress].empty()) row[kAddress] = ReplaceAll(page.Cleaned(i + 1), Words().route_link, "");
}

// Marker lines whose list blocks are read after the walk.
struct ListMarkers {
  std::optional<size_t> genre, station;
};

// Acts on a table header line; false when the scan ends here.
bool ReadTableRow(const Page& page, size_t i, ResultRow& row, ListMarkers& lists) {
  const std::string label = page.Cleaned(i);
  const bool has_next = page.Has(i + 1);
  if (label == Words().address) {
    ReadAddress(page, i, row);
  } else if (label == Words().station) {
    lists.station = i;
  } else if (label == Words().reading) {
    if (has_next && row[kKana].empty()) row[kKana] = page.Cleaned(i + 1);
  } else if (label == Words().phone) {
    if (has_next) row[kPhone] = page.Cleaned(i + 1);
  } else if (label == Words().distance) {
    if (has_next) row[kDistance] = page.Cleaned(i + 1);
  } else if (label == Words().elevation) {
    if (has_next) row[kElevation] = page.Cleaned(i + 1);
  } else if (label == Words().map_code) {
    if (has_next) row[kMapCode] = page.Cleaned(i + 1);
    return false;
  }
  return true;
}

}  // namespace

ResultRow ScanDetailPage(const PageLines& lines, const std::string& page_address,
                         const std::atomic<bool>* stop, int* damaged_values) {
  const Page page{lines, stop};
  ResultRow row;
  ListMarkers lists;
  row[kPageUrl] = page_address;
  for (size_t i = 0; i < page.Count(); ++i) {
    if (IsTitleHeading(page.TrimmedView(i))) {
      row[kName] = CleanedName(page, i);
      if (page.Has(i + 1)) row[kKana] = CleanedName(page, i + 1);
      if (page.Has(i + 3)) ReadPosition(page, i + 3, row);
    } else if (IsListLabel(page.TrimmedView(i))) {
      if (page.Cleaned(i) == Words().genre) lists.genre = i;
    } else if (IsTableHeader(page.TrimmedView(i))) {
      if (!ReadTableRow(page, i, row, lists)) break;
    }
  }
  if (lists.genre) row[kGenres] = ReadListBlock(page, *lists.genre, "</d", "<di", true);
  if (lists.station) row[kStations] = ReadListBlock(page, *lists.station, "</d", "</t", false);
  // Control characters from a page would reach the file and the terminals
  // that show it; the marks of damaged bytes go with them.
  for (std::string& value : row) {
    if (damaged_values != nullptr && HasDamage(value)) ++*damaged_values;
    value = RemoveControls(value);
  }
  return row;
}

}  // namespace korvel
