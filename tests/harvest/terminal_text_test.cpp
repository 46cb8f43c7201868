// The progress line is cut to the terminal's width between characters, a
// full-width character taking two columns.
#include <gtest/gtest.h>

#include "cli/terminal_text.h"

namespace korvel::cli {
namespace {

TEST(TerminalTextTest, CutsBetweenCharactersByColumns) {
  struct Case {
    std::string text;
    std::size_t columns;
    std::string cut;
    std::size_t width;  // of the whole text
  };
  const Case cases[] = {
      {"[1/4] ramen", 5, "[1/4]", 11},
      {"東京都千代田区", 5, "東京", 14},  // the third character would need columns 5 and 6
      {"東京都千代田区", 6, "東京都", 14},
      {"ｶﾃｺﾞﾘ", 3, "ｶﾃｺ", 5},  // half-width katakana take one column each
      {"a😀b", 2, "a", 4},
      {"short", 80, "short", 5},
      {"", 0, "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutToWidth(c.text, c.columns), c.cut) << c.text;
    EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
  }
}

}  // namespace
}  // namespace korvel::cli
