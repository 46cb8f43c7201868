/*
 * Decides from the raw bytes alone whether a downloaded body can be an HTML page in UTF-8.
 * CheckPage puts its tests in order and returns the first problem found, so a blank body is
 * reported as empty and not as lacking a frame. PageProblemText puts that result into words.
 */
#include "harvest/page_check.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "common/encoding.h"

namespace korvel {

namespace {

bool ContainsNoCase(std::string_view text, std::string_view needle) {
  const auto it = std::search(text.begin(), text.end(), needle.begin(), needle.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
  return it != text.end();
}

// A page in another encoding is damaged on most of its lines that are not
// plain ASCII; a page with a damaged value or two is not.
bool LooksLikeOtherEncoding(std::string_view body) {
  constexpr int kFewLines = 3;
  int non_ascii_lines = 0, damaged_lines = 0;
  bool non_ascii = false, damaged = false;
  // Runs one step past the last byte, so a final line without a newline is counted too.
  for (size_t i = 0; i <= body.size(); ++i) {
    if (i == body.size() || body[i] == '\n') {
      non_ascii_lines += non_ascii;
      damaged_lines += damaged;
      non_ascii = damaged = false;
      continue;
    }
    if (static_cast<unsigned char>(body[i]) < 0x80) continue;
    non_ascii = true;
    const size_t len = Utf8FormLength(body, i);
    if (len == 0) {
      damaged = true;
    } else {
      // Stops on the character's last byte, as the loop's ++i steps past it: a three-byte
      // character at 10 moves i to 12, then 13.
      i += len - 1;
    }
  }
  // Both limits must be met: 3 damaged lines of 5 count as another encoding (6 > 5), 3 of 6 do
  // not, nor do 2 of 2.
  return damaged_lines >= kFewLines && damaged_lines * 2 > non_ascii_lines;
}

}  // namespace

PageProblem CheckPage(std::string_view body) {
  // all_of is true for an empty range, so a body of no bytes is blank as well.
  const bool blank = std::all_of(body.begin(), body.end(), [](char c) {
    return c == '\0' || std::isspace(static_cast<unsigned char>(c));
  });
  if (blank) return PageProblem::Empty;
  if (!ContainsNoCase(body, "<html") || !ContainsNoCase(body, "</html>")) return PageProblem::NoFrame;
  if (LooksLikeOtherEncoding(body)) return PageProblem::OtherEncoding;
  return PageProblem::None;
}

const char* PageProblemText(PageProblem problem) {
  switch (problem) {
    case PageProblem::None: return "a page";
    case PageProblem::Empty: return "not a page: empty answer";
    case PageProblem::NoFrame: return "not a page: no HTML document";
    case PageProblem::OtherEncoding: return "not a page in UTF-8";
  }
  return "not a page";
}

}  // namespace korvel
