#include "common/encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace korvel {

namespace {

// cp932 bytes of each BMP code point (0 length: cp932 cannot hold it), and the
// code point of each cp932 character. Both come from one table generated from
// glibc's iconv CP932 (Microsoft's code page 932: U+2212 to 81 7C, U+301C to
// 81 60), compiled into every build so that all of them convert alike.
struct Tables {
  std::array<std::array<char, 2>, 0x10000> to_cp932{};
  std::array<uint8_t, 0x10000> to_cp932_len{};
  std::array<char32_t, 0x10000> to_unicode{};  // index: byte or (lead << 8 | trail); 0 = none
};

struct Cp932Pair {
  uint32_t from, to;
};

#include "common/cp932_table.inc"

const Tables& GetTables() {
  static const Tables* tables = [] {
    auto* t = new Tables();
    auto set_encoding = [t](uint32_t cp, uint32_t code) {
      if (code == 0) {
        t->to_cp932_len[cp] = 0;
      } else if (code < 0x100) {
        t->to_cp932[cp] = {char(code), char(0)};
        t->to_cp932_len[cp] = 1;
      } else {
        t->to_cp932[cp] = {char(code >> 8), char(code & 0xFF)};
        t->to_cp932_len[cp] = 2;
      }
    };
    for (const Cp932Pair& p : kCp932Decode) {
      t->to_unicode[p.from] = p.to;
      if (p.to < 0x10000 && t->to_cp932_len[p.to] == 0) set_encoding(p.to, p.from);
    }
    for (const Cp932Pair& p : kCp932EncodeExceptions) set_encoding(p.from, p.to);
    return t;
  }();
  return *tables;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp >= 0x10000) {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x80) {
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

namespace {

// The length of the well-formed multi-byte UTF-8 form at s[i] (a byte of 0x80
// or above) and its code point; 0 for a continuation byte, an invalid lead
// byte, a cut-off form, an overlong form, a surrogate or a code point past
// U+10FFFF.
size_t DecodeUtf8Form(std::string_view s, size_t i, char32_t& cp) {
  const unsigned char c = s[i];
  size_t len = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  }
  if (len == 0 || i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const unsigned char cc = s[i + k];
    if (!IsContinuation(cc)) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  if ((len == 3 && cp < 0x800) || (cp >= 0xD800 && cp <= 0xDFFF) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return 0;
  return len;
}

// Walks the UTF-8 text form by form: on_char(code point, bytes) for each
// well-formed form, on_damaged(byte) for each byte of a malformed one (the next
// byte starts afresh). Either returns false to stop the walk.
template <typename OnChar, typename OnDamaged>
void WalkUtf8(std::string_view utf8, OnChar on_char, OnDamaged on_damaged) {
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = utf8[i];
    char32_t cp = c;
    const size_t len = c < 0x80 ? 1 : DecodeUtf8Form(utf8, i, cp);
    if (len == 0) {
      if (!on_damaged(utf8[i])) return;
      ++i;
      continue;
    }
    if (!on_char(cp, utf8.substr(i, len))) return;
    i += len;
  }
}

// The cp932 length of a code point: 0 when cp932 cannot hold it (four-byte
// forms included).
uint8_t Cp932Length(char32_t cp) {
  if (cp < 0x80) return 1;  // ASCII is itself, NUL included
  return cp < 0x10000 ? GetTables().to_cp932_len[cp] : 0;
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8, char unmappable) {
  const Tables& t = GetTables();
  std::string out;
  out.reserve(utf8.size());
  bool malformed = false;
  WalkUtf8(
      utf8,
      [&](char32_t cp, std::string_view) {
        const uint8_t m = Cp932Length(cp);
        if (m == 0) {
          out += unmappable;
        } else if (cp < 0x80) {
          out += char(cp);
        } else {
          out.append(t.to_cp932[cp].data(), m);
        }
        return true;
      },
      [&](char) { return !(malformed = true); });
  return malformed ? std::string() : out;
}

bool IsWellFormedUtf8(std::string_view text) {
  bool well_formed = true;
  WalkUtf8(text, [](char32_t, std::string_view) { return true; }, [&](char) { return well_formed = false; });
  return well_formed;
}

std::string WellFormedOrEmpty(std::string_view text) {
  return IsWellFormedUtf8(text) ? std::string(text) : std::string();
}

bool FitsCp932(std::string_view utf8) {
  bool fits = true;
  WalkUtf8(
      utf8, [&](char32_t cp, std::string_view) { return fits = Cp932Length(cp) != 0; },
      [&](char) { return fits = false; });
  return fits;
}

std::string MarkDamagedUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  WalkUtf8(
      utf8,
      [&](char32_t, std::string_view form) {
        out += form;
        return true;
      },
      [&](char) {
        out += kDamagedByte;
        return true;
      });
  return out;
}

size_t Utf8FormLength(std::string_view utf8, size_t i) {
  if (static_cast<unsigned char>(utf8[i]) < 0x80) return 1;
  char32_t cp = 0;
  return DecodeUtf8Form(utf8, i, cp);
}

bool HasDamage(std::string_view text) {
  return text.find(kDamagedByte) != std::string_view::npos || text.find('\0') != std::string_view::npos;
}

size_t Cp932Width(std::string_view utf8) {
  size_t width = 0;
  WalkUtf8(
      utf8,
      [&](char32_t cp, std::string_view) {
        width += std::max<size_t>(Cp932Length(cp), 1);
        return true;
      },
      [&](char) {
        ++width;
        return true;
      });
  return width;
}

std::string_view CutToCp932Width(std::string_view utf8, size_t max_bytes) {
  size_t width = 0, end = 0;
  WalkUtf8(
      utf8,
      [&](char32_t cp, std::string_view form) {
        width += std::max<size_t>(Cp932Length(cp), 1);
        if (width > max_bytes) return false;
        end += form.size();
        return true;
      },
      [&](char) {
        if (++width > max_bytes) return false;
        ++end;
        return true;
      });
  return utf8.substr(0, end);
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
