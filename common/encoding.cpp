#include "common/encoding.h"

#include "common/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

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

bool IsTrailByte(unsigned trail) { return trail >= 0x40 && trail <= 0xFC && trail != 0x7F; }

// Double-byte codes that stand for no character in either direction of the
// table, in order: a character cp932 cannot hold is parked on one of them.
// No page text can come out as one of these, so a parked character never
// meets a real one (the user-defined area F040-F9FC stands for U+E000-U+E757).
const std::vector<uint16_t>& ParkingCodes() {
  static const std::vector<uint16_t> codes = [] {
    const Tables& t = GetTables();
    std::vector<bool> produced(0x10000);
    for (uint32_t cp = 0; cp < 0x10000; ++cp) {
      if (t.to_cp932_len[cp] == 2)
        produced[uint8_t(t.to_cp932[cp][0]) << 8 | uint8_t(t.to_cp932[cp][1])] = true;
    }
    std::vector<uint16_t> free_codes;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsCp932LeadByte(static_cast<unsigned char>(lead))) continue;
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        const unsigned code = lead << 8 | trail;
        if (IsTrailByte(trail) && t.to_unicode[code] == 0 && !produced[code]) free_codes.push_back(uint16_t(code));
      }
    }
    return free_codes;
  }();
  return codes;
}

struct KeptCharacters {
  int scopes = 0;
  std::unordered_map<char32_t, int> slot_of;
  std::vector<char32_t> char_of_slot;
};

KeptCharacters& Kept() {
  thread_local KeptCharacters kept;
  return kept;
}

// Appends the parking code kept for cp, or "?" when no scope is active or
// every code is taken.
void AppendUnrepresentable(std::string& out, char32_t cp) {
  KeptCharacters& kept = Kept();
  if (kept.scopes == 0) {
    out += '?';
    return;
  }
  const std::vector<uint16_t>& codes = ParkingCodes();
  auto it = kept.slot_of.find(cp);
  if (it == kept.slot_of.end()) {
    if (kept.char_of_slot.size() >= codes.size()) {
      out += '?';
      return;
    }
    it = kept.slot_of.emplace(cp, static_cast<int>(kept.char_of_slot.size())).first;
    kept.char_of_slot.push_back(cp);
  }
  const uint16_t code = codes[static_cast<size_t>(it->second)];
  out += char(code >> 8);
  out += char(code & 0xFF);
}

// The kept character of a parking code, or 0.
char32_t KeptCharacter(unsigned char lead, unsigned char trail) {
  const KeptCharacters& kept = Kept();
  if (kept.char_of_slot.empty()) return 0;
  const std::vector<uint16_t>& codes = ParkingCodes();
  const auto end = codes.begin() + static_cast<std::ptrdiff_t>(kept.char_of_slot.size());
  const auto at = std::lower_bound(codes.begin(), end, uint16_t(lead << 8 | trail));
  return at != end && *at == uint16_t(lead << 8 | trail) ? kept.char_of_slot[size_t(at - codes.begin())] : 0;
}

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

// What to do with a malformed UTF-8 form.
enum class OnMalformed { EmptyAll, MarkByte };

std::string ConvertUtf8ToCp932(std::string_view utf8, OnMalformed on_malformed) {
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
    char32_t cp = 0;
    const size_t len = DecodeUtf8Form(utf8, i, cp);
    if (len == 0) {
      if (on_malformed == OnMalformed::EmptyAll) return {};
      out += kDamagedByte;  // the next byte starts afresh
      ++i;
      continue;
    }
    i += len;
    const uint8_t m = len == 4 ? 0 : t.to_cp932_len[cp];
    if (m == 0) {
      AppendUnrepresentable(out, cp);
    } else {
      out.append(t.to_cp932[cp].data(), m);
    }
  }
  return out;
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) { return ConvertUtf8ToCp932(utf8, OnMalformed::EmptyAll); }

size_t Utf8FormLength(std::string_view utf8, size_t i) {
  if (static_cast<unsigned char>(utf8[i]) < 0x80) return 1;
  char32_t cp = 0;
  return DecodeUtf8Form(utf8, i, cp);
}

std::string Utf8ToCp932Marked(std::string_view utf8) { return ConvertUtf8ToCp932(utf8, OnMalformed::MarkByte); }

bool HasDamage(std::string_view cp932) {
  return cp932.find(kDamagedByte) != std::string_view::npos || cp932.find('\0') != std::string_view::npos;
}

LosslessConversionScope::LosslessConversionScope() { ++Kept().scopes; }

LosslessConversionScope::~LosslessConversionScope() {
  KeptCharacters& kept = Kept();
  if (--kept.scopes == 0) {
    kept.slot_of.clear();
    kept.char_of_slot.clear();
  }
}

std::string Cp932ToUtf8Lossless(std::string_view cp932) {
  if (Kept().char_of_slot.empty()) return Cp932ToUtf8(cp932);
  std::string out;
  out.reserve(cp932.size() * 3 / 2);
  size_t plain_start = 0;
  for (size_t i = 0; i < cp932.size();) {
    const unsigned char c = cp932[i];
    if (!IsCp932LeadByte(c) || i + 1 >= cp932.size()) {
      ++i;
      continue;
    }
    const char32_t kept = KeptCharacter(c, static_cast<unsigned char>(cp932[i + 1]));
    if (kept != 0) {
      out += Cp932ToUtf8(cp932.substr(plain_start, i - plain_start));
      AppendUtf8(out, kept);
      plain_start = i + 2;
    }
    i += 2;
  }
  out += Cp932ToUtf8(cp932.substr(plain_start));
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
