#include "common/text.h"


namespace korvel {

namespace {

unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

bool Matches(std::string_view hay, size_t at, std::string_view needle, bool ignore_case) {
  for (size_t k = 0; k < needle.size(); ++k) {
    const unsigned char a = hay[at + k], b = needle[k];
    if (ignore_case ? Lower(a) != Lower(b) : a != b) return false;
  }
  return true;
}

size_t CharWidth(std::string_view s, size_t at) { return IsCp932LeadByte(static_cast<unsigned char>(s[at])) ? 2 : 1; }

// Position (0-based) of needle in hay at or after from, on a character boundary;
// npos when absent. Lead bytes make the next byte part of their character.
// cursor is a character start at or before from (0 when unknown); the walk
// goes on from it and leaves it at the match, so that repeated searches along
// one text walk it once.
size_t FindOnBoundary(std::string_view hay, std::string_view needle, size_t from, bool ignore_case,
                      size_t& cursor) {
  if (needle.empty() || needle.size() > hay.size()) return std::string_view::npos;
  size_t i = cursor;
  while (i < from) i += CharWidth(hay, i);
  const size_t last = hay.size() - needle.size();
  for (; i <= last; i += CharWidth(hay, i)) {
    if (Matches(hay, i, needle, ignore_case)) {
      cursor = i;
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string_view TrimmedView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

std::string Trim(std::string_view s) { return std::string(TrimmedView(s)); }

size_t Pos(std::string_view needle, std::string_view hay) {
  size_t cursor = 0;
  const size_t p = FindOnBoundary(hay, needle, 0, false, cursor);
  return p == std::string_view::npos ? 0 : p + 1;
}

std::string Copy(std::string_view s, long long pos, long long count) {
  if (pos < 1) {
    count += pos - 1;  // positions before 1 take nothing of their own
    pos = 1;
  }
  if (count <= 0 || pos > static_cast<long long>(s.size())) return {};
  const size_t start = static_cast<size_t>(pos - 1);
  return std::string(s.substr(start, static_cast<size_t>(count)));
}

std::string CopyWhole(std::string_view s, size_t max_bytes) {
  if (s.size() <= max_bytes) return std::string(s);
  size_t end = 0;
  while (end + CharWidth(s, end) <= max_bytes) end += CharWidth(s, end);
  return std::string(s.substr(0, end));
}

std::string RemoveControls(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if ((static_cast<unsigned char>(c) >= 0x20 && c != '\x7F') || c == '\t') out += c;
  return out;
}

std::string CopyFrom(std::string_view s, long long pos) {
  return Copy(s, pos, static_cast<long long>(s.size()));
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t at = 0, cursor = 0;
  for (;;) {
    const size_t p = FindOnBoundary(s, from, at, true, cursor);
    if (p == std::string_view::npos) break;
    out.append(s.substr(at, p - at));
    out.append(to);
    at = p + from.size();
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
    if (gt == std::string_view::npos) break;
    out.append(s.substr(at, lt - at));
    at = gt + 1;
  }
  out.append(s.substr(at));
  return out;
}

std::optional<std::string> LinkAfterFirstSlash(std::string_view line) {
  const size_t slash = Pos("/", line);
  if (slash == 0) return std::nullopt;
  const std::string_view rest = line.substr(slash - 1);
  const size_t quote = Pos("\"", rest);
  if (quote == 0) return std::nullopt;
  return std::string(rest.substr(0, quote - 1));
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
  static const std::pair<const char*, const char*> kTable[] = {
      {"\x81\x40", " "}, {"\x81\x7C", "-"}, {"\x81\x5D", "-"}, {"?", "-"},
      {"\x81\x69", "("}, {"\x81\x6A", ")"}, {"\x82\x50", "1"}, {"\x82\x51", "2"},
      {"\x82\x52", "3"}, {"\x82\x53", "4"}, {"\x82\x54", "5"}, {"\x82\x55", "6"},
      {"\x82\x56", "7"}, {"\x82\x57", "8"}, {"\x82\x58", "9"}, {"\x82\x4F", "0"},
  };
  std::string out(s);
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
    if (value > 2147483648LL) return 0;  // not a 32-bit number
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return 0;
  return static_cast<int>(value);
}

}  // namespace korvel
