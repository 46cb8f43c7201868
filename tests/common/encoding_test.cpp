#include <gtest/gtest.h>

#include "common/encoding.h"

namespace korvel {
namespace {

TEST(EncodingTest, Utf8ToCp932) {
  struct Case { std::string utf8, cp932; };
  const Case cases[] = {
      {"abc", "abc"},
      {"", ""},
      {"東京", "\x93\x8c\x8b\x9e"},
      {"ｱ", "\xb1"},                      // half-width katakana: one byte
      {"〒100-0001", "\x81\xa7" "100-0001"},
      {"\xe2\x88\x92", "\x81\x7c"},        // U+2212 MINUS SIGN, as Windows maps it
      {"\xe3\x80\x9c", "\x81\x60"},        // U+301C WAVE DASH, as Windows maps it
      {"a\xc3\xa9z", "a?z"},              // é: not in cp932
      {"a\xf0\x9f\x98\x80z", "a?z"},      // four-byte form: one "?"
      {"a\xe3\x81", ""},                  // cut off by the end: whole text empty
      {"a\xe3\x41\x82z", ""},             // lead without its continuation bytes
      {"a\x80z", ""},                     // stray continuation byte
      {"\xc0\xaf", ""},                   // overlong form
      {"\xed\xa0\x80", ""},               // surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
}

TEST(EncodingTest, Cp932ToUtf8) {
  EXPECT_EQ(Cp932ToUtf8("\x93\x8c\x8b\x9e" "abc"), "東京abc");
  EXPECT_EQ(Cp932ToUtf8("\xb1"), "ｱ");
  EXPECT_EQ(Cp932ToUtf8("\x81\x60"), "～");  // cp932's own reading of 81 60 is U+FF5E
  EXPECT_EQ(Cp932ToUtf8("a\x82"), "a\xef\xbf\xbd");  // lone lead byte at the end
}

TEST(EncodingTest, RoundTripOfCp932Text) {
  const std::string utf8 = "株式会社テスト①Ⅱ髙﨑　（本店）";
  EXPECT_EQ(Cp932ToUtf8(Utf8ToCp932(utf8)), utf8);
}

}  // namespace
}  // namespace korvel

namespace korvel {
namespace {

TEST(EncodingTest, UnmappableCharacterCanBeWrittenAsAnotherByte) {
  EXPECT_EQ(Utf8ToCp932("1\xf0\xa0\xae\xb7野\xe9\xb7\x97", '-'), "1-\x96\xec-");  // 𠮷野鷗
  EXPECT_EQ(Utf8ToCp932("a\xe3\x81", '-'), "");  // still strict
}

TEST(EncodingTest, MarkDamagedUtf8KeepsWhatIsReadable) {
  struct Case { std::string in, out; };
  const Case cases[] = {
      {"東京", "東京"},
      {"a\xe3\x81", "a\x7f\x7f"},                 // cut off by the end
      {"a\x80z", "a\x7fz"},                        // stray continuation byte
      {"\xe3\x41\x82z", "\x7f" "A\x7fz"},         // lead without its continuation bytes
      {"\xf0\xa0\xae\xb7", "\xf0\xa0\xae\xb7"},    // 𠮷 is well-formed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MarkDamagedUtf8(c.in), c.out) << c.in;
    EXPECT_EQ(IsWellFormedUtf8(c.in), c.in == c.out) << c.in;
    EXPECT_EQ(HasDamage(MarkDamagedUtf8(c.in)), c.in != c.out) << c.in;
  }
  EXPECT_TRUE(HasDamage(std::string("a\0b", 3)));
}

TEST(EncodingTest, FitsCp932) {
  EXPECT_TRUE(FitsCp932("東京 abc ｱ"));
  EXPECT_FALSE(FitsCp932("\xf0\xa0\xae\xb7野"));  // 𠮷野
  EXPECT_FALSE(FitsCp932("鷗"));
  EXPECT_FALSE(FitsCp932("a\x80"));
}

// The widths a cp932 file's layout depends on: a character cp932 cannot hold
// is one "?", a damaged byte one byte, half-width katakana one byte.
TEST(EncodingTest, Cp932WidthAndCut) {
  struct Case { std::string utf8; size_t width; size_t max; std::string cut; };
  const Case cases[] = {
      {"", 0, 10, ""},
      {"〒100-0001", 10, 10, "〒100-0001"},
      {"〒100-0001東京", 14, 10, "〒100-0001"},
      {"〒100-000東京", 13, 10, "〒100-000"},           // the tenth byte would split 東
      {"ｱｲｳ", 3, 2, "ｱｲ"},
      {"\xf0\xa0\xae\xb7野", 3, 1, "\xf0\xa0\xae\xb7"},  // 𠮷 is one "?"
      {"鷗外", 3, 2, "鷗"},
      {"a\x7f\x7f" "b", 4, 3, "a\x7f\x7f"},
      {"a\x80" "b", 3, 2, "a\x80"},                      // a damaged byte is one byte
      {"東京", 4, 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp932Width(c.utf8), c.width) << c.utf8;
    EXPECT_EQ(CutToCp932Width(c.utf8, c.max), c.cut) << c.utf8;
  }
}

}  // namespace
}  // namespace korvel
