// Text operations over UTF-8 strings. Positions count bytes from 0; a search
// for a UTF-8 text can only match whole characters, so a plain find is right.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvel {

// Removes every byte of value 32 or less from both ends.
std::string Trim(std::string_view s);
// The same cut as Trim, as a view of s itself.
std::string_view TrimmedView(std::string_view s);

// True when needle occurs in hay. An empty needle is never found.
inline bool Contains(std::string_view hay, std::string_view needle) {
  return !needle.empty() && hay.find(needle) != std::string_view::npos;
}

// True when s starts with prefix, byte for byte.
inline bool StartsWith(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }

// s without its control bytes (0x00 to 0x1F and 0x7F) other than tab. No
// byte of a multi-byte UTF-8 form is below 0x80, so none is split.
std::string RemoveControls(std::string_view s);

// Replaces every occurrence of from, left to right; inserted text is not
// searched again.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

// Removes every "<...>" tag; everything else stays byte for byte.
std::string StripTags(std::string_view s);

// Appends value in double quotes, a double quote inside doubled, as CSV readers expect.
void AppendCsvQuoted(std::string& out, std::string_view value);

// Rewrites full-width spaces, hyphens, minus signs, brackets and digits and
// "?" of an address as their half-width forms.
std::string ToHalfWidth(std::string_view s);

// Reads a whole decimal integer ("12", "-3"); anything else reads as 0.
int ReadWholeNumber(std::string_view s);

}  // namespace korvel
