#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/text.h"

namespace korvel {
namespace {

TEST(TextTest, Trim) {
  EXPECT_EQ(Trim("  \t\r\nabc \x01"), "abc");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim(" \x1f "), "");
  EXPECT_EQ(Trim("　a　"), "　a　");  // full-width space stays
}

TEST(TextTest, ContainsIsAPlainFindInUtf8) {
  struct Case { std::string hay, needle; bool found; };
  const Case cases[] = {
      {"abc", "b", true},
      {"abc", "x", false},
      {"abc", "", false},                         // an empty needle is never found
      {"abc", "abcd", false},
      {"abc", "C", false},                        // case counts
      {"表\\", "\\", true},                       // no cp932 second bytes to skip over
      {"ポ|", "|", true},
      {"東京（12）", "（", true},                 // a marker right after a Japanese character
      {"<li class=\"list-3\">", "list-3\"", true},
      {"あい", "\x81\xe3", false},                // bytes across two characters are no character
  };
  for (const auto& c : cases) EXPECT_EQ(Contains(c.hay, c.needle), c.found) << c.needle << " in " << c.hay;
}

TEST(TextTest, StripTags) {
  struct Case { std::string in, out; };
  const Case cases[] = {
      {"<a href=\"x\">", ""},
      {"wo<b>r</b>d", "word"},
      {"a < b", "a < b"},
      {"x<y", "x<y"},
      {"<<a>>b", ">b"},
      {"a>b", "a>b"},
      {"<p>&nbsp; x </p>", "&nbsp; x "},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StripTags(c.in), c.out) << c.in;
}

TEST(TextTest, CsvQuoting) {
  std::string out = "x";
  AppendCsvQuoted(out, "a\"b");
  AppendCsvQuoted(out, "");
  EXPECT_EQ(out, "x\"a\"\"b\"\"\"");
}

TEST(TextTest, ToHalfWidth) {
  struct Case { std::string in, out; };
  const Case cases[] = {
      {"東京都１２３－４５６（ビル）　Ａ", "東京都123-456(ビル) Ａ"},  // "Ａ" stays
      {"７８９０", "7890"},
      {"a?b", "a-b"},
      {"？", "？"},      // full-width "？" stays
      {"1‐2", "1-2"},    // U+2010 HYPHEN
      {"1−2", "1-2"},    // U+2212 MINUS SIGN, the same cp932 character as "－"
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ToHalfWidth(c.in), c.out) << c.in;
}

TEST(TextTest, ReadWholeNumber) {
  struct Case { std::string in; int value; };
  const Case cases[] = {{"12", 12}, {"0", 0}, {"-3", -3}, {"1,234", 0}, {"12件", 0},
                        {"１２", 0}, {"", 0}, {" 1", 0}, {"99999999999", 0}};
  for (const auto& c : cases) EXPECT_EQ(ReadWholeNumber(c.in), c.value) << c.in;
}

}  // namespace
}  // namespace korvel
