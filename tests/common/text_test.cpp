#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/text.h"

namespace korvel {
namespace {

// Japanese literals below are cp932 byte escapes: the engine's text is cp932.
const std::string kA = "\x82\xa0";         // "あ"
const std::string kFullSpace = "\x81\x40";  // "　"
// "ﾌ" is not used; "表" (95 5C) has 5C ("\") as its second byte, "ポ" (83 7C) has "|".
const std::string kHyo = "\x95\x5c";
const std::string kPo = "\x83\x7c";

TEST(TextTest, Trim) {
  EXPECT_EQ(Trim("  \t\r\nabc \x01"), "abc");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim(" \x1f "), "");
  EXPECT_EQ(Trim(kFullSpace + "a" + kFullSpace), kFullSpace + "a" + kFullSpace);  // full-width space stays
}

TEST(TextTest, PosNeverMatchesOnSecondByte) {
  struct Case { std::string needle, hay; size_t pos; };
  const Case cases[] = {
      {"b", "abc", 2},
      {"x", "abc", 0},
      {"", "abc", 0},
      {"abcd", "abc", 0},
      {"\\", kHyo, 0},                 // 5C inside "表"
      {"\\", kHyo + "\\", 3},          // the real one after it
      {"|", kPo + "|", 3},
      {"\x7c\x83", kPo + kPo, 0},      // spans two characters off the boundary
      {kA, "x" + kA, 2},
      {"\xa0\x82", kA + kA, 0},
      {"C", "abc", 0},                 // case counts
  };
  for (const auto& c : cases) EXPECT_EQ(Pos(c.needle, c.hay), c.pos) << c.needle << " in " << c.hay;
}

TEST(TextTest, Copy) {
  EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
  EXPECT_EQ(Copy("abcdef", 5, 10), "ef");
  EXPECT_EQ(Copy("abcdef", 7, 1), "");
  EXPECT_EQ(Copy("abcdef", 1, 0), "");
  EXPECT_EQ(Copy("abcdef", 1, -1), "");
  EXPECT_EQ(CopyFrom("abcdef", 4), "def");
}

TEST(TextTest, ReplaceAllIgnoresAsciiCaseAndDoesNotRescan) {
  EXPECT_EQ(ReplaceAll("a<BR>b<br>c<Br>", "<br>", " "), "a b c ");
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAll("x&nbsp;y&NBSP;", "&nbsp;", ""), "xy");
  EXPECT_EQ(ReplaceAll(kPo + "|", "|", "-"), kPo + "-");  // second byte left alone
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

TEST(TextTest, LinkAfterFirstSlash) {
  struct Case { std::string line; std::optional<std::string> link; };
  const Case cases[] = {
      {"<a href=\"/spot/1/\">x</a>", "/spot/1/"},
      {"<a href=\"/\">", "/"},
      {"<h2>no link</h2>", std::nullopt},  // the first "/" has no quote after it
      {"no slash \"at all\"", std::nullopt},
      {kHyo + "/" + kHyo + "\"", "/" + kHyo},  // double-byte characters stay whole
  };
  for (const auto& c : cases) EXPECT_EQ(LinkAfterFirstSlash(c.line), c.link) << c.line;
}

TEST(TextTest, CsvQuoting) {
  std::string out = "x";
  AppendCsvQuoted(out, "a\"b");
  AppendCsvQuoted(out, "");
  EXPECT_EQ(out, "x\"a\"\"b\"\"\"");
}

TEST(TextTest, ToHalfWidth) {
  // "東京都１２３－４５６（ビル）　Ａ" -> digits, hyphen, brackets and space to ASCII; "Ａ" stays.
  const std::string tokyo = "\x93\x8c\x8b\x9e\x93\x73";
  const std::string in = tokyo + "\x82\x50\x82\x51\x82\x52\x81\x7c\x82\x53\x82\x54\x82\x4f\x81\x69\x83\x72\x83\x8b\x81\x6a" +
                         kFullSpace + "\x82\x60";
  const std::string out = tokyo + "123-450(" + "\x83\x72\x83\x8b" + ") \x82\x60";
  EXPECT_EQ(ToHalfWidth(in), out);
  EXPECT_EQ(ToHalfWidth("a?b"), "a-b");
  EXPECT_EQ(ToHalfWidth("\x81\x48"), "\x81\x48");  // full-width "？" stays
  EXPECT_EQ(ToHalfWidth("1\x81\x5d" "2"), "1-2");
  EXPECT_EQ(ToHalfWidth(""), "");
}

TEST(TextTest, ReadWholeNumber) {
  struct Case { std::string in; int value; };
  const Case cases[] = {{"12", 12}, {"0", 0}, {"-3", -3}, {"1,234", 0}, {"12件", 0},
                        {"\x82\x50\x82\x51", 0}, {"", 0}, {" 1", 0}, {"99999999999", 0}};
  for (const auto& c : cases) EXPECT_EQ(ReadWholeNumber(c.in), c.value) << c.in;
}

}  // namespace
}  // namespace korvel
