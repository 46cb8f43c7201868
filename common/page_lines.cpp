/*
 * Cuts a page into spans, each a start and a length in the one string the object owns. Being
 * offsets and not pointers, they stay valid when that string is copied, moved or grows in Append.
 */
#include "common/page_lines.h"

#include <algorithm>

namespace korvel {

PageLines::PageLines(std::string bytes) : bytes_(std::move(bytes)) {
  const std::string_view text = bytes_;
  // A guess of 40 bytes a line; a wrong one costs memory or regrowth but changes no result.
  spans_.reserve(text.size() / 40 + 1);
  const size_t n = text.size();
  // The next CR and the next LF, each searched again (with memchr) only once
  // passed, so every byte is looked at a bounded number of times.
  const auto next = [text, n](char c, size_t from) {
    const size_t at = text.find(c, from);
    return at == std::string_view::npos ? n : at;
  };
  size_t start = 0, cr = next('\r', 0), lf = next('\n', 0);
  for (;;) {
    if (cr < start) cr = next('\r', start);
    if (lf < start) lf = next('\n', start);
    const size_t end = std::min(cr, lf);
    // Both searches give n when nothing is left, so text after the last line end is handled below
    // the loop.
    if (end >= n) break;
    spans_.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(end - start)});
    start = end + 1;
    // In "a\r\nb" the CR at 1 ends the line and the LF at 2 is skipped, so no empty line comes
    // between.
    if (end == cr && start < n && text[start] == '\n') ++start;
  }
  if (start < n) spans_.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(n - start)});
}

PageLines::PageLines(const std::vector<std::string>& lines) {
  for (const auto& line : lines) Append(line);
}

PageLines::PageLines(std::initializer_list<std::string_view> lines) {
  for (const auto line : lines) Append(line);
}

void PageLines::Append(std::string_view line) {
  spans_.push_back({static_cast<uint32_t>(bytes_.size()), static_cast<uint32_t>(line.size())});
  bytes_ += line;
}

bool PageLines::operator==(const std::vector<std::string>& lines) const {
  if (lines.size() != size()) return false;
  for (size_t i = 0; i < lines.size(); ++i)
    if ((*this)[i] != lines[i]) return false;
  return true;
}

}  // namespace korvel
