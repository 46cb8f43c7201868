#include "common/encoding.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <mutex>

namespace korvel {

namespace {

// cp932 bytes of each BMP code point (0 length: cp932 cannot hold it), and the
// code point of each cp932 character. Both are filled once from iconv's CP932
// table, which maps U+2212 to 81 7C and U+301C to 81 60 as Windows does.
struct Tables {
  std::array<std::array<char, 2>, 0x10000> to_cp932{};
  std::array<uint8_t, 0x10000> to_cp932_len{};
  std::array<char32_t, 0x10000> to_unicode{};  // index: byte or (lead << 8 | trail); 0 = none
};

const Tables& GetTables() {
  static Tables* tables = [] {
    auto* t = new Tables();
    iconv_t to_sjis = iconv_open("CP932", "UTF-32LE");
    iconv_t from_sjis = iconv_open("UTF-32LE", "CP932");
    for (uint32_t cp = 1; cp < 0x10000; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      char in[4] = {char(cp & 0xFF), char((cp >> 8) & 0xFF), 0, 0};
      char out[8];
      char* inp = in;
      char* outp = out;
      size_t inleft = 4, outleft = sizeof out;
      iconv(to_sjis, nullptr, nullptr, nullptr, nullptr);
      if (iconv(to_sjis, &inp, &inleft, &outp, &outleft) == size_t(-1)) continue;
      const size_t n = sizeof out - outleft;
      if (n == 1 || n == 2) {
        t->to_cp932[cp] = {out[0], n == 2 ? out[1] : char(0)};
        t->to_cp932_len[cp] = static_cast<uint8_t>(n);
      }
    }
    auto decode = [&](const char* bytes, size_t len) -> char32_t {
      char in[2] = {bytes[0], len == 2 ? bytes[1] : char(0)};
      char out[8];
      char* inp = in;
      char* outp = out;
      size_t inleft = len, outleft = sizeof out;
      iconv(from_sjis, nullptr, nullptr, nullptr, nullptr);
      if (iconv(from_sjis, &inp, &inleft, &outp, &outleft) == size_t(-1) || sizeof out - outleft != 4) return 0;
      return char32_t(uint8_t(out[0])) | char32_t(uint8_t(out[1])) << 8 | char32_t(uint8_t(out[2])) << 16;
    };
    for (unsigned b = 1; b < 0x100; ++b) {
      const char c = char(b);
      if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
          const char pair[2] = {c, char(trail)};
          t->to_unicode[b << 8 | trail] = decode(pair, 2);
        }
      } else {
        t->to_unicode[b] = decode(&c, 1);
      }
    }
    iconv_close(to_sjis);
    iconv_close(from_sjis);
    return t;
  }();
  return *tables;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

bool IsContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) {
  const Tables& t = GetTables();
  std::string out;
  out.reserve(utf8.size());
  const size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = utf8[i];
    if (c < 0x80) {
      out += char(c);
      ++i;
      continue;
    }
    size_t len;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return {};  // a continuation byte or an invalid lead byte
    }
    if (i + len > n) return {};
    for (size_t k = 1; k < len; ++k) {
      const unsigned char cc = utf8[i + k];
      if (!IsContinuation(cc)) return {};
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are malformed.
    if ((len == 3 && cp < 0x800) || (cp >= 0xD800 && cp <= 0xDFFF) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return {};
    i += len;
    if (len == 4) {
      out += '?';
      continue;
    }
    const uint8_t m = t.to_cp932_len[cp];
    if (m == 0) {
      out += '?';
    } else {
      out.append(t.to_cp932[cp].data(), m);
    }
  }
  return out;
}

std::string Cp932ToUtf8(std::string_view cp932) {
  const Tables& t = GetTables();
  std::string out;
  out.reserve(cp932.size() * 3 / 2);
  const size_t n = cp932.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = cp932[i];
    if (c < 0x80) {
      out += char(c);
      ++i;
      continue;
    }
    char32_t cp = 0;
    if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < n) {
      const unsigned char trail = cp932[i + 1];
      if (trail >= 0x40 && trail <= 0xFC) cp = t.to_unicode[c << 8 | trail];
      i += cp ? 2 : 1;
    } else {
      cp = t.to_unicode[c];
      ++i;
    }
    AppendUtf8(out, cp ? cp : 0xFFFD);
  }
  return out;
}

}  // namespace korvel
