#include <gtest/gtest.h>


#include "common/page_lines.h"

namespace korvel {
namespace {

TEST(PageLinesTest, LineEnds) {
  using V = std::vector<std::string>;
  struct Case { std::string bytes; V lines; };
  const Case cases[] = {
      {"", V{}},
      {"a", V{"a"}},
      {"a\r\nb\r\n", V{"a", "b"}},
      {"a\nb", V{"a", "b"}},
      {"a\r\rb", V{"a", "", "b"}},
      {"a\n\r\nb", V{"a", "", "b"}},
      {"\n", V{""}},
      {"a\n\n", V{"a", ""}},
      {std::string("ab\0c\nd", 6), V{std::string("ab\0c", 4), "d"}},
      {" x \t\r", V{" x \t"}},
  };
  for (const auto& c : cases) EXPECT_EQ(PageLines(std::string(c.bytes)), c.lines);
}

TEST(PageLinesTest, LinesAreViewsOverTheOwnBytes) {
  PageLines lines(std::string("<h1>\xe6\x9d\xb1\r\nx"));
  const PageLines moved = std::move(lines);
  EXPECT_EQ(moved, (std::vector<std::string>{"<h1>\xe6\x9d\xb1", "x"}));
  const PageLines given = std::vector<std::string>{"a\rb", ""};
  EXPECT_EQ(given.size(), 2u);
  EXPECT_EQ(given[0], "a\rb");  // lines given one by one stay as they are
}

}  // namespace
}  // namespace korvel
