// The one crossing between refdb's text and the rest of the engine's. Inside
// refdb and the refresh every text is UTF-8, as SQLite holds it; the engine
// around them still holds cp932, so what comes out of refdb's interface goes
// through ToEngineText and what goes in through FromEngineText, nowhere else.
#pragma once

#include <string>
#include <string_view>

namespace korvel {

std::string ToEngineText(std::string_view utf8);
std::string FromEngineText(std::string_view engine);

}  // namespace korvel
