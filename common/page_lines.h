// A downloaded page as raw lines: views over the page's own bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class PageLines {
 public:
  PageLines() = default;
  // The page's bytes cut into lines: CR LF, a lone CR and a lone LF end lines;
  // a final line end adds no empty line. Zero bytes stay in their lines.
  explicit PageLines(std::string bytes);
  // Lines given one by one (fixtures and tools); they are kept as they are.
  PageLines(const std::vector<std::string>& lines);  // NOLINT: converts implicitly on purpose
  PageLines(std::initializer_list<std::string_view> lines);

  size_t size() const { return spans_.size(); }
  // The page's bytes as given, line ends included (lines given one by one:
  // joined without them).
  std::string_view bytes() const { return bytes_; }
  bool empty() const { return spans_.empty(); }
  std::string_view operator[](size_t i) const { return {bytes_.data() + spans_[i].start, spans_[i].length}; }

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    const_iterator() = default;
    const_iterator(const PageLines* lines, size_t i) : lines_(lines), i_(i) {}
    std::string_view operator*() const { return (*lines_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++i_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return i_ == other.i_; }

   private:
    const PageLines* lines_ = nullptr;
    size_t i_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, spans_.size()}; }

  bool operator==(const std::vector<std::string>& lines) const;

 private:
  struct Span {
    uint32_t start;
    uint32_t length;
  };
  void Append(std::string_view line);

  std::string bytes_;
  std::vector<Span> spans_;
};

}  // namespace korvel
