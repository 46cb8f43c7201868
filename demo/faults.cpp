/*
 * Turns option text into fault settings, decides which requests fail, and edits finished pages so
 * that they misstate what they hold. The parsers give back nothing for text they do not accept and
 * leave the message to the caller. Changing state lives in FaultPlan alone: a counter per path,
 * kept under a mutex, that feeds a draw depending on nothing else that changes. The page editors
 * search the markup itself, so the texts they look for must stay in step with what the page
 * templates write.
 */
#include "demo/faults.h"

#include "demo/hashing.h"

#include <algorithm>
#include <charconv>

namespace korvel::demo {

std::optional<FailKind> ParseFailKind(std::string_view text) {
  if (text == "500") return FailKind::Status500;
  if (text == "503") return FailKind::Status503;
  if (text == "429") return FailKind::Status429;
  if (text == "reset") return FailKind::Reset;
  if (text == "stall") return FailKind::Stall;
  if (text == "truncate") return FailKind::Truncate;
  return std::nullopt;
}

const char* FailKindName(FailKind kind) {
  switch (kind) {
    case FailKind::Status500: return "500";
    case FailKind::Status503: return "503";
    case FailKind::Status429: return "429";
    case FailKind::Reset: return "reset";
    case FailKind::Stall: return "stall";
    case FailKind::Truncate: return "truncate";
  }
  return "?";
}

bool FaultPlan::Fails(uint64_t seed, double rate, std::string_view path, uint64_t attempt) {
  // Unit() lies in [0, 1), so a rate of 1 fails every request and a rate of 0 none.
  return rate > 0 && Hash(seed).Add("fault").Add(path).Add(attempt).Unit() < rate;
}

std::optional<FailKind> FaultPlan::Next(const std::string& path) {
  if (rate_ <= 0) return std::nullopt;
  uint64_t attempt;
  {
    // The lock covers just the counter; the draw below reads members that stay as constructed.
    // Counting up first makes a path's first request attempt 1.
    std::lock_guard lock(mutex_);
    attempt = ++attempts_[path];
  }
  if (Fails(seed_, rate_, path, attempt)) return kind_;
  return std::nullopt;
}

std::optional<std::pair<std::string, int>> ParseTextNumber(std::string_view text) {
  // Splitting at the last '=' lets the text hold one itself: "/a?x=1=5" gives "/a?x=1" and 5.
  const size_t eq = text.rfind('=');
  if (eq == std::string_view::npos || eq == 0) return std::nullopt;
  const std::string_view digits = text.substr(eq + 1);
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // from_chars stops at the first character that is no digit, so the end test refuses "12x"; a
  // number too big for int comes back as an error, and "-3" parses but is refused as negative.
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() || number < 0) return std::nullopt;
  return std::make_pair(std::string(text.substr(0, eq)), number);
}

namespace {

// The bounds of the line holding position at, its newline included.
std::pair<size_t, size_t> LineAround(const std::string& page, size_t at) {
  const size_t begin = page.rfind('\n', at);
  const size_t end = page.find('\n', at);
  return {begin == std::string::npos ? 0 : begin + 1, end == std::string::npos ? page.size() : end + 1};
}

// Lowers the count in brackets on the municipality line linking to pair's listing.
void LowerCount(std::string& page, const std::string& pair, int less) {
  const size_t link = page.find("href=\"/phonebook/" + pair + "/1.html\"");
  if (link == std::string::npos) return;
  const auto [begin, end] = LineAround(page, link);
  const std::string open = "（", close = "）";
  const size_t from = page.find(open, link);
  const size_t to = page.find(close, link);
  // Both brackets must stand on the link's own line; otherwise the page stays as it is.
  if (from == std::string::npos || to == std::string::npos || to >= end || from > to) return;
  const size_t digits = from + open.size();
  // A negative less raises the count: 12 with less 20 gives 0 and drops the line, 12 with less -3
  // gives 15.
  const int shown = std::max(0, std::atoi(page.substr(digits, to - digits).c_str()) - less);
  if (shown == 0)
    page.erase(begin, end - begin);  // the site lists no municipality without entries
  else
    page.replace(digits, to - digits, std::to_string(shown));
}

}  // namespace

std::string LowerCounts(std::string page, const std::map<std::string, int>& count_less) {
  for (const auto& [pair, less] : count_less) LowerCount(page, pair, less);
  return page;
}

std::string RaiseCounts(std::string page, const std::map<std::string, int>& count_more) {
  for (const auto& [pair, more] : count_more) LowerCount(page, pair, -more);
  return page;
}

std::string CutListing(std::string page, int keep) {
  const std::string row = "<tr class=\"spot-row\">";
  size_t at = page.find(row);
  // Ends on the first row to drop: keep 2 steps from row 1 to row 3. With no such row the page is
  // returned whole.
  for (int kept = 0; at != std::string::npos && kept < keep; ++kept) at = page.find(row, at + row.size());
  const size_t table_end = at == std::string::npos ? at : page.find("</table>", at);
  if (table_end == std::string::npos) return page;
  // Cutting from line start to line start leaves the closing table line in place.
  const size_t from = LineAround(page, at).first, to = LineAround(page, table_end).first;
  page.erase(from, to - from);
  return page;
}

std::optional<WallKind> ParseWallKind(std::string_view text) {
  if (text == "notice") return WallKind::Notice;
  if (text == "login") return WallKind::Login;
  if (text == "limit") return WallKind::AccessLimit;
  return std::nullopt;
}

const char* WallKindName(WallKind kind) {
  switch (kind) {
    case WallKind::Notice: return "notice";
    case WallKind::Login: return "login";
    case WallKind::AccessLimit: return "limit";
  }
  return "?";
}

std::optional<WallRule> ParseWallRule(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<WallKind> kind = ParseWallKind(text.substr(0, colon));
  const std::string_view prefix = text.substr(colon + 1);
  if (!kind || prefix.empty() || prefix[0] != '/') return std::nullopt;
  return WallRule{*kind, std::string(prefix)};
}

std::optional<WallKind> WallFor(const std::vector<WallRule>& rules, std::string_view path) {
  // The prefix is compared as plain text, so "/spot/1" also covers "/spot/12/".
  for (const WallRule& rule : rules)
    if (path.substr(0, rule.path_prefix.size()) == rule.path_prefix) return rule.kind;
  return std::nullopt;
}

}  // namespace korvel::demo
