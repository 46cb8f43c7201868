#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
      {std::string("ab\0c\nd", 6), V{"ab"}},
      {" x \t\r", V{" x \t"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitPageLines(c.bytes), c.lines);
}

TEST(PageLinesTest, MissingFileHasNoLines) {
  EXPECT_TRUE(ReadPageLines("/nonexistent/korvel/page.dat").empty());
}

TEST(PageLinesTest, ReadsFileBytes) {
  const auto path = std::filesystem::temp_directory_path() / "korvel_page_lines_test.dat";
  {
    std::ofstream out(path, std::ios::binary);
    out << "<h1>\xe6\x9d\xb1\r\nx";
  }
  EXPECT_EQ(ReadPageLines(path), (std::vector<std::string>{"<h1>\xe6\x9d\xb1", "x"}));
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace korvel
