// Text for XML files (KML, SVG), UTF-8 in and out.
#pragma once

#include <string>
#include <string_view>

namespace korvel {

// XML 1.0 character data or attribute value: the five special characters
// escaped, control characters (which XML does not allow) left out; tab and
// line feed stay.
std::string XmlText(std::string_view utf8);

}  // namespace korvel
