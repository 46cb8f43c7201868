/*
 * Builds the escaped text in a new string, one input byte at a time, so an ampersand it writes is
 * not escaped again.
 */
#include "common/xml_text.h"

namespace korvel {

std::string XmlText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // Without the cast, bytes of multi-byte characters could compare as negative and be
        // dropped.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') out += c;
    }
  }
  return out;
}

}  // namespace korvel
