/*
 * Picks a content coding from an Accept-Encoding header and compresses a whole body in memory with
 * zlib. ChosenCoding scans the header afresh for each coding, gzip first, so a weight can refuse a
 * coding but does not rank it against the other. Its result goes to Compressed for the body and to
 * CodingName for the header value. No state outlives a call, since each compression sets up its
 * own stream.
 */
#include "demo/compression.h"

#include <zlib.h>

#include <cctype>

namespace korvel::demo {

namespace {

// Whether the header lists coding with a weight above 0 ("gzip", "gzip;q=0.5", not "gzip;q=0").
bool Accepts(std::string_view header, std::string_view coding) {
  size_t start = 0;
  while (start < header.size()) {
    size_t end = header.find(',', start);
    if (end == std::string_view::npos) end = header.size();
    std::string_view entry = header.substr(start, end - start);
    start = end + 1;
    while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.front()))) entry.remove_prefix(1);
    const size_t semicolon = entry.find(';');
    std::string_view name = entry.substr(0, semicolon);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
    // The first entry with this name decides. In "gzip;q=0, deflate" the gzip scan ends with a
    // refusal, and the deflate scan skips gzip and accepts.
    if (name != coding) continue;
    if (semicolon == std::string_view::npos) return true;
    std::string_view weight = entry.substr(semicolon + 1);
    const size_t q = weight.find("q=");
    if (q == std::string_view::npos) return true;
    weight.remove_prefix(q + 2);
    // q=0, q=0.0, q=0.000 refuse; anything else accepts.
    return weight.find_first_not_of("0.") != std::string_view::npos && !weight.empty() &&
           std::isdigit(static_cast<unsigned char>(weight.front()));
  }
  return false;
}

}  // namespace

ContentCoding ChosenCoding(std::string_view accept_encoding) {
  if (Accepts(accept_encoding, "gzip")) return ContentCoding::Gzip;
  if (Accepts(accept_encoding, "deflate")) return ContentCoding::Deflate;
  return ContentCoding::Identity;
}

const char* CodingName(ContentCoding coding) {
  switch (coding) {
    case ContentCoding::Gzip: return "gzip";
    case ContentCoding::Deflate: return "deflate";
    case ContentCoding::Identity: break;
  }
  return "identity";
}

std::optional<std::string> Compressed(std::string_view body, ContentCoding coding) {
  if (coding == ContentCoding::Identity) return std::string(body);
  z_stream stream{};
  // 15 window bits for a zlib stream; 16 more ask zlib for the gzip wrapper.
  const int window_bits = coding == ContentCoding::Gzip ? 15 + 16 : 15;
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::nullopt;
  // The bound depends on the stream's settings, so it is asked for after deflateInit2. It leaves
  // room for the whole result, which lets one deflate call with Z_FINISH do all the work.
  std::string out(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  stream.avail_in = static_cast<uInt>(body.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  const size_t written = out.size() - stream.avail_out;
  deflateEnd(&stream);
  // Anything but Z_STREAM_END means the stream is incomplete, so no partial body is returned.
  if (result != Z_STREAM_END) return std::nullopt;
  out.resize(written);
  return out;
}

}  // namespace korvel::demo
