// Text is UTF-8 everywhere inside; cp932 only for the files that are cp932
// (the result file, krv.ini). These are the conversions and the cp932 widths
// that such a file's layout depends on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvel {

// Strict UTF-8 to cp932: a malformed or cut-off UTF-8 form empties the whole
// text; a character cp932 cannot hold becomes `unmappable`, a four-byte form
// one `unmappable`.
std::string Utf8ToCp932(std::string_view utf8, char unmappable = '?');

// Whether the text is well-formed UTF-8 throughout.
bool IsWellFormedUtf8(std::string_view text);

// The text itself when it is well-formed UTF-8, else nothing: a line whose
// bytes are damaged is not read at all.
std::string WellFormedOrEmpty(std::string_view text);

// Whether every character of the UTF-8 text has a cp932 form.
bool FitsCp932(std::string_view utf8);

// The byte put where page text was damaged. It is a control character, so
// RemoveControls takes it out of every value.
constexpr char kDamagedByte = '\x7F';

// The UTF-8 text with each byte of a malformed or cut-off form replaced by one
// kDamagedByte; the rest is kept as it is.
std::string MarkDamagedUtf8(std::string_view utf8);

// The length of the well-formed UTF-8 form at utf8[i] (1 for ASCII), or 0
// when it is malformed or cut off.
size_t Utf8FormLength(std::string_view utf8, size_t i);

// Whether a text shows damage: kDamagedByte or a zero byte.
bool HasDamage(std::string_view text);

// cp932 to UTF-8. Invalid bytes become U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);

// How many bytes the UTF-8 text takes in a cp932 file: a character cp932
// cannot hold takes one ("?"), so does a damaged byte.
size_t Cp932Width(std::string_view utf8);

// The longest start of the UTF-8 text, in whole characters, that takes at
// most max_bytes in cp932: a cut never splits a character.
std::string_view CutToCp932Width(std::string_view utf8, size_t max_bytes);

}  // namespace korvel
