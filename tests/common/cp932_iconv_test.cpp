// Linux only: the compiled cp932 table is glibc's iconv CP932, character for
// character (common/tools/make_cp932_table.cpp regenerates it).
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <optional>
#include <string>

#include "common/encoding.h"

namespace korvel {
namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() { iconv_close(cd_); }
  std::optional<std::string> operator()(std::string in) const {
    char out[16];
    char* inp = in.data();
    char* outp = out;
    size_t inleft = in.size(), outleft = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &inp, &inleft, &outp, &outleft) == size_t(-1) || inleft != 0) return std::nullopt;
    return std::string(out, sizeof out - outleft);
  }

 private:
  iconv_t cd_;
};

TEST(Cp932IconvTest, EncodingIsGlibcs) {
  const Iconv to_cp932("CP932", "UTF-8");
  for (char32_t cp = 1; cp < 0x110000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string utf8;
    if (cp < 0x80) utf8 += char(cp);
    else if (cp < 0x800) utf8 += {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
    else if (cp < 0x10000) utf8 += {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
    else
      utf8 += {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)), char(0x80 | ((cp >> 6) & 0x3F)),
               char(0x80 | (cp & 0x3F))};
    const std::optional<std::string> expected = to_cp932(utf8);
    const std::string got = Utf8ToCp932(utf8);
    if (cp >= 0x10000) {
      // glibc holds none of them (it drops the tag characters E0000 to E007F).
      ASSERT_TRUE(!expected || expected->empty()) << std::hex << uint32_t(cp);
      ASSERT_EQ(got, "?");
    } else {
      ASSERT_EQ(got, expected.value_or("?")) << std::hex << uint32_t(cp);
    }
  }
}

TEST(Cp932IconvTest, DecodingIsGlibcs) {
  const Iconv to_utf8("UTF-8", "CP932");
  for (unsigned lead = 1; lead < 0x100; ++lead) {
    const bool double_byte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    if (!double_byte) {
      const std::string code(1, char(lead));
      ASSERT_EQ(Cp932ToUtf8(code), to_utf8(code).value_or("\xEF\xBF\xBD")) << std::hex << lead;
      continue;
    }
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string code{char(lead), char(trail)};
      const std::optional<std::string> expected = to_utf8(code);
      if (expected) ASSERT_EQ(Cp932ToUtf8(code), *expected) << std::hex << lead << " " << trail;
      else ASSERT_NE(Cp932ToUtf8(code).find("\xEF\xBF\xBD"), std::string::npos) << std::hex << lead << " " << trail;
    }
  }
}

}  // namespace
}  // namespace korvel
