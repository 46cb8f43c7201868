/*
 * Byte-wise helpers for trimming, replacing, quoting and reading numbers, with no state kept
 * between calls. Their tests for single ASCII characters cannot hit part of a multi-byte UTF-8
 * character, whose bytes are all 0x80 or above.
 */
#include "common/text.h"

namespace korvel {

// Cuts bytes up to 32, zero bytes and tabs included, but not the full-width space U+3000. The
// result points into the caller's bytes and must not outlive them.
std::string_view TrimmedView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

std::string Trim(std::string_view s) { return std::string(TrimmedView(s)); }

std::string RemoveControls(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if ((static_cast<unsigned char>(c) >= 0x20 && c != '\x7F') || c == '\t') out += c;
  return out;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // An empty pattern is found at once without moving on, so the loop below would not end.
  if (from.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t at = 0;
  // Inserted text is not searched again: replacing "aa" with "b" in "aaa" gives "ba".
  for (size_t p; (p = s.find(from, at)) != std::string_view::npos; at = p + from.size()) {
    out.append(s.substr(at, p - at));
    out.append(to);
  }
  out.append(s.substr(at));
  return out;
}

std::string StripTags(std::string_view s) {
  // The leftmost match of "<[^>]*>": a "<" up to the first ">" after it.
  std::string out;
  out.reserve(s.size());
  size_t at = 0;
  while (at < s.size()) {
    const size_t lt = s.find('<', at);
    if (lt == std::string_view::npos) break;
    const size_t gt = s.find('>', lt + 1);
    // An unclosed "<" is ordinary text and stays, with all that follows it.
    if (gt == std::string_view::npos) break;
    out.append(s.substr(at, lt - at));
    at = gt + 1;
  }
  out.append(s.substr(at));
  return out;
}

void AppendCsvQuoted(std::string& out, std::string_view value) {
  out += '"';
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string ToHalfWidth(std::string_view s) {
  // Every character whose cp932 form is one of the full-width ones: U+FF0D
  // and U+2212 share theirs. "?" stands for what a cp932 file cannot hold.
  static const std::pair<std::string_view, std::string_view> kTable[] = {
      {"\u3000", " "}, {"\u2212", "-"}, {"\uFF0D", "-"}, {"\u2010", "-"}, {"?", "-"},
      {"\uFF08", "("}, {"\uFF09", ")"}, {"\uFF11", "1"}, {"\uFF12", "2"}, {"\uFF13", "3"},
      {"\uFF14", "4"}, {"\uFF15", "5"}, {"\uFF16", "6"}, {"\uFF17", "7"}, {"\uFF18", "8"},
      {"\uFF19", "9"}, {"\uFF10", "0"},
  };
  std::string out(s);
  // No replacement is itself a key of the table, so the order of the pairs does not matter.
  for (const auto& [from, to] : kTable) out = ReplaceAll(out, from, to);
  return out;
}

int ReadWholeNumber(std::string_view s) {
  if (s.empty()) return 0;
  size_t i = 0;
  bool negative = false;
  if (s[0] == '-' || s[0] == '+') {
    negative = s[0] == '-';
    i = 1;
  }
  if (i == s.size()) return 0;
  long long value = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    value = value * 10 + (s[i] - '0');
    // Checked at each digit, so value cannot overflow; 2147483648 passes here because it is valid
    // after a minus.
    if (value > 2147483648LL) return 0;  // not a 32-bit number
  }
  if (negative) value = -value;
  // Without a minus, 2147483648 is one too many for an int.
  if (value > 2147483647LL) return 0;
  return static_cast<int>(value);
}

}  // namespace korvel
