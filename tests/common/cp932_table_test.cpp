// The cp932 conversion is one table compiled into every build. These tests pin
// it down over every code point and every one- and two-byte cp932 code, so a
// Windows build that passes converts exactly as the Linux build does.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/encoding.h"

namespace korvel {
namespace {

std::string Utf8Of(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += char(cp);
  } else if (cp < 0x800) {
    s += char(0xC0 | (cp >> 6));
    s += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += char(0xE0 | (cp >> 12));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  } else {
    s += char(0xF0 | (cp >> 18));
    s += char(0x80 | ((cp >> 12) & 0x3F));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  }
  return s;
}

// FNV-1a over each conversion's output, each closed by its length.
struct Digest {
  uint64_t value = 0xcbf29ce484222325ull;
  void Add(const std::string& bytes) {
    for (unsigned char c : bytes) value = (value ^ c) * 0x100000001b3ull;
    value = (value ^ (bytes.size() & 0xFF)) * 0x100000001b3ull;
  }
};

// Taken from the Linux build, whose table the iconv test checks against glibc.
constexpr uint64_t kEncodeDigest = 0x4f9da72cc8564bacull;
constexpr uint64_t kDecodeDigest = 0x45e66c810cc315fcull;

TEST(Cp932TableTest, EveryCodePointEncodesAsOnLinux) {
  Digest digest;
  for (char32_t cp = 0; cp < 0x110000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string cp932 = Utf8ToCp932(Utf8Of(cp));
    if (cp >= 0x10000) {
      ASSERT_EQ(cp932, "?") << std::hex << uint32_t(cp);  // every four-byte form: one "?"
      continue;
    }
    digest.Add(cp932);
  }
  EXPECT_EQ(digest.value, kEncodeDigest) << std::hex << digest.value;
}

TEST(Cp932TableTest, EveryCodeDecodesAsOnLinux) {
  Digest digest;
  for (unsigned lead = 0; lead < 0x100; ++lead) {
    digest.Add(Cp932ToUtf8(std::string(1, char(lead))));
    for (unsigned trail = 0; trail < 0x100; ++trail) digest.Add(Cp932ToUtf8(std::string{char(lead), char(trail)}));
  }
  EXPECT_EQ(digest.value, kDecodeDigest) << std::hex << digest.value;
}

}  // namespace
}  // namespace korvel
