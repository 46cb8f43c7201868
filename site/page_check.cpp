#include "site/page_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/encoding.h"
#include "site/ascii_case.h"

namespace korvel {

namespace {

// How far from the page's first and last bytes its frame's tags may stand:
// past a doctype and comments at the top, past trailing scripts at the end.
constexpr size_t kFrameWindow = 8 * 1024;

bool IsBlank(char c) { return c == '\0' || c == ' ' || (c >= '\t' && c <= '\r'); }

// Whether text holds needle (lower case, beginning with '<') in any mix of
// ASCII case; memchr finds the candidates.
bool ContainsNoCase(std::string_view text, std::string_view needle) {
  for (size_t at = text.find(needle[0]); at != std::string_view::npos; at = text.find(needle[0], at + 1)) {
    if (text.size() - at < needle.size()) return false;
    size_t k = 1;
    while (k < needle.size() && FoldAscii(text[at + k]) == needle[k]) ++k;
    if (k == needle.size()) return true;
  }
  return false;
}

// The first byte at or after i that is not ASCII, eight bytes at a time.
size_t NextNonAscii(std::string_view text, size_t i) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  for (uint64_t word; i + sizeof word <= text.size(); i += sizeof word) {
    std::memcpy(&word, text.data() + i, sizeof word);
    if (word & kHighBits) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

bool IsContinuation(std::string_view text, size_t i) {
  return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
}

// The length of the UTF-8 form at i (0: damaged). The common forms of a
// Japanese page (two bytes, and three bytes without a lead that can be
// overlong or a surrogate) are told here; the rest by the full decoder.
size_t FormLength(std::string_view text, size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  if (lead >= 0xC2 && lead <= 0xDF && IsContinuation(text, i + 1)) return 2;
  const bool plain_three = lead >= 0xE1 && lead <= 0xEF && lead != 0xED;
  if (plain_three && IsContinuation(text, i + 1) && IsContinuation(text, i + 2)) return 3;
  return Utf8FormLength(text, i);
}

// A page in another encoding is damaged on most of its lines that are not
// plain ASCII; a page with a damaged value or two is not. ASCII is passed over
// a word at a time, and a line is left at its first damaged byte.
bool LooksLikeOtherEncoding(std::string_view body) {
  constexpr int kFewLines = 3;
  int non_ascii_lines = 0, damaged_lines = 0;
  for (size_t start = 0; start < body.size();) {
    const size_t end = std::min(body.find('\n', start), body.size());
    const std::string_view line = body.substr(start, end - start);
    start = end + 1;
    size_t i = NextNonAscii(line, 0);
    if (i == line.size()) continue;
    ++non_ascii_lines;
    for (; i < line.size(); i = NextNonAscii(line, i)) {
      const size_t len = FormLength(line, i);
      if (len == 0) {
        ++damaged_lines;
        break;
      }
      i += len;
    }
  }
  return damaged_lines >= kFewLines && damaged_lines * 2 > non_ascii_lines;
}

}  // namespace

PageProblem CheckFrame(std::string_view body) {
  const auto first = std::find_if_not(body.begin(), body.end(), IsBlank);
  if (first == body.end()) return PageProblem::Empty;
  const std::string_view from_first = body.substr(static_cast<size_t>(first - body.begin()));
  const std::string_view head = from_first.substr(0, kFrameWindow);
  const std::string_view tail = body.substr(body.size() - std::min(body.size(), kFrameWindow));
  if (!ContainsNoCase(head, "<html") || !ContainsNoCase(tail, "</html>")) return PageProblem::NoFrame;
  return PageProblem::None;
}

bool IsInOtherEncoding(std::string_view body) { return LooksLikeOtherEncoding(body); }

PageProblem CheckPage(std::string_view body) {
  if (const PageProblem problem = CheckFrame(body); problem != PageProblem::None) return problem;
  return LooksLikeOtherEncoding(body) ? PageProblem::OtherEncoding : PageProblem::None;
}

}  // namespace korvel
