// Conversion between UTF-8 (pages, database, terminal, Qt) and cp932 (the engine).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvel {

// Strict UTF-8 to cp932: a malformed or cut-off UTF-8 form empties the whole text;
// a character cp932 cannot hold becomes "?"; a four-byte form becomes one "?".
std::string Utf8ToCp932(std::string_view utf8);

// The byte Utf8ToCp932Marked puts where the UTF-8 text was damaged. It is a
// control character, so RemoveControls takes it out of every value.
constexpr char kDamagedByte = '\x7F';

// Like Utf8ToCp932, but a malformed or cut-off UTF-8 form becomes one
// kDamagedByte per byte and the rest of the text is kept.
std::string Utf8ToCp932Marked(std::string_view utf8);

// The length of the well-formed UTF-8 form at utf8[i] (1 for ASCII), or 0
// when it is malformed or cut off: the rule Utf8ToCp932 reads by.
size_t Utf8FormLength(std::string_view utf8, size_t i);

// Whether a converted text shows damage: kDamagedByte or a zero byte.
bool HasDamage(std::string_view cp932);

// cp932 to UTF-8 for the edges. Invalid bytes become U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);

// While one of these lives on a thread, Utf8ToCp932 on that thread keeps each
// character cp932 cannot hold as a double-byte code that cp932 leaves unused
// (85 40, 85 41, ...; a few thousand of them) instead of "?", and
// Cp932ToUtf8Lossless gives the character back. The scans keep working on
// cp932 bytes; a UTF-8 result file loses nothing, private-use characters
// (cp932's user-defined area) included.
class LosslessConversionScope {
 public:
  LosslessConversionScope();
  ~LosslessConversionScope();
  LosslessConversionScope(const LosslessConversionScope&) = delete;
  LosslessConversionScope& operator=(const LosslessConversionScope&) = delete;
};

// Cp932ToUtf8, giving back the characters kept by the scope on this thread.
std::string Cp932ToUtf8Lossless(std::string_view cp932);

}  // namespace korvel
