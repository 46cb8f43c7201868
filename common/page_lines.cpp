#include "common/page_lines.h"

namespace korvel {

PageLines::PageLines(std::string bytes) : bytes_(std::move(bytes)) {
  const std::string_view text = bytes_;
  spans_.reserve(text.size() / 40 + 1);
  const char* const data = text.data();
  const size_t n = text.size();
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    const char c = data[i];
    if (c != '\r' && c != '\n') continue;
    spans_.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(i - start)});
    if (c == '\r' && i + 1 < n && data[i + 1] == '\n') ++i;
    start = i + 1;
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
