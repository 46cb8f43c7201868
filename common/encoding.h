// Conversion between UTF-8 (pages, database, terminal, Qt) and cp932 (the engine).
#pragma once

#include <string>
#include <string_view>

namespace korvel {

// Strict UTF-8 to cp932: a malformed or cut-off UTF-8 form empties the whole text;
// a character cp932 cannot hold becomes "?"; a four-byte form becomes one "?".
std::string Utf8ToCp932(std::string_view utf8);

// cp932 to UTF-8 for the edges. Invalid bytes become U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);

}  // namespace korvel
