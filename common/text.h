// Text operations over cp932 byte strings. Positions count bytes and start at 1;
// 0 means "not found". Searches never match from the second byte of a
// double-byte character.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvel {

// True for a cp932 lead byte (first byte of a double-byte character).
inline bool IsCp932LeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Removes every byte of value 32 or less from both ends.
std::string Trim(std::string_view s);
// The same cut as Trim, as a view of s itself.
std::string_view TrimmedView(std::string_view s);

// Position (from 1) of the first occurrence of needle in hay, or 0.
// An empty needle is never found.
size_t Pos(std::string_view needle, std::string_view hay);

// Bytes from position pos (from 1) for count bytes, clipped to the end.
std::string Copy(std::string_view s, long long pos, long long count);

// s cut to at most max_bytes bytes at the end of a whole character: a cut
// never leaves half a double-byte character.
std::string CopyWhole(std::string_view s, size_t max_bytes);

// s without its control bytes (0x00 to 0x1F and 0x7F) other than tab. No
// cp932 character has 0x7F as its second byte, so none is split.
std::string RemoveControls(std::string_view s);

// Bytes from position pos (from 1) to the end.
std::string CopyFrom(std::string_view s, long long pos);

// Replaces every occurrence of from, left to right, ignoring ASCII letter case.
// Inserted text is not searched again.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

// True when s starts with prefix, byte for byte.
inline bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// True when needle occurs in hay (respecting double-byte characters).
inline bool Contains(std::string_view hay, std::string_view needle) { return Pos(needle, hay) != 0; }

// Removes every "<...>" tag; everything else stays byte for byte.
std::string StripTags(std::string_view s);

// The link of a page line: from its first "/" (kept) up to the next double
// quote; nothing when either is missing.
std::optional<std::string> LinkAfterFirstSlash(std::string_view line);

// Appends value in double quotes, a double quote inside doubled, as CSV readers expect.
void AppendCsvQuoted(std::string& out, std::string_view value);

// Rewrites full-width spaces, hyphens, brackets, digits and "?" of an address.
std::string ToHalfWidth(std::string_view s);

// Reads a whole decimal integer ("12", "-3"); anything else reads as 0.
int ReadWholeNumber(std::string_view s);

}  // namespace korvel
