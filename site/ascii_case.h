// Comparison of the site's markup without regard to ASCII case: "<BR>" is
// "<br>", "&NBSP;" is "&nbsp;". Letters outside ASCII are never folded, and
// in UTF-8 an ASCII byte is always a character of its own.
#pragma once

#include <string>
#include <string_view>

namespace korvel {

constexpr char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether text holds word at position at, ASCII case ignored (at + word.size() <= text.size()).
bool SameIgnoringCase(std::string_view text, size_t at, std::string_view word);

// The first position at or after from where text holds word, ASCII case ignored.
size_t FindIgnoringCase(std::string_view text, std::string_view word, size_t from = 0);

// Replaces every occurrence of from, ASCII case ignored, left to right;
// inserted text is not searched again. An empty from changes nothing.
std::string ReplaceAllIgnoringCase(std::string_view s, std::string_view from, std::string_view to);

}  // namespace korvel
