// Whether an answer of the site can be one of its pages at all.
#pragma once

#include <string_view>

namespace korvel {

enum class PageProblem {
  None,
  Empty,          // no byte, or only white space and zero bytes
  NoFrame,        // not an HTML document from its beginning to its end
  OtherEncoding,  // not UTF-8: its text would read as blanks
};

// Every page the scans read is a whole HTML document in UTF-8. An answer
// without its frame (an empty body, zero bytes, a cut or foreign answer) is
// no page, even when a category page with no business in it is. The frame is
// looked for near the page's ends only (its first and last 8 KiB), in any
// ASCII case, so the check costs the same whatever the page's length.
PageProblem CheckPage(std::string_view body);

// The two halves of CheckPage: the frame (Empty, NoFrame or None; a bounded
// cost), and whether the text is in another encoding (a pass over every byte,
// passing ASCII a word at a time). A caller that knows the page for one of
// the site's own by its markers, which are only readable in UTF-8, may leave
// the second out.
PageProblem CheckFrame(std::string_view body);
bool IsInOtherEncoding(std::string_view body);

}  // namespace korvel
