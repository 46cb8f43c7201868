// Compressed answers of the demo site (Content-Encoding gzip or deflate), made
// with zlib here rather than by the HTTP library, so that every build of the
// site answers alike and only when told to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvel::demo {

enum class ContentCoding { Identity, Gzip, Deflate };

// The coding an Accept-Encoding header asks for: gzip before deflate, neither
// when refused with q=0.
ContentCoding ChosenCoding(std::string_view accept_encoding);

// The coding's name in Content-Encoding.
const char* CodingName(ContentCoding coding);

// body in the coding (gzip: RFC 1952; deflate: the zlib stream of RFC 1950), or
// nothing when zlib fails.
std::optional<std::string> Compressed(std::string_view body, ContentCoding coding);

}  // namespace korvel::demo
