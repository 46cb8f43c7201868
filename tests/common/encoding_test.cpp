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

TEST(EncodingTest, LosslessScopeKeepsWhatCp932CannotHold) {
  const std::string utf8 = "Caf\xc3\xa9 \xf0\x9f\x98\x80 東京 \xc3\xa9";
  {
    LosslessConversionScope scope;
    const std::string cp932 = Utf8ToCp932(utf8);
    // Each such character is one double-byte code, the same one each time.
    EXPECT_EQ(cp932.size(), std::string("Caf").size() + 2 + 1 + 2 + 1 + 4 + 1 + 2);
    EXPECT_EQ(cp932.substr(3, 2), cp932.substr(cp932.size() - 2));
    EXPECT_EQ(Cp932ToUtf8Lossless(cp932), utf8);
    EXPECT_EQ(Utf8ToCp932("a\xe3\x81"), "");  // still strict
  }
  EXPECT_EQ(Utf8ToCp932(utf8), "Caf? ? \x93\x8c\x8b\x9e ?");
  EXPECT_EQ(Cp932ToUtf8Lossless("abc"), "abc");
}

}  // namespace
}  // namespace korvel
