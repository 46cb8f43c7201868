/*
 * Both conversions go straight to the cp932 functions of common/encoding, keeping no state.
 */
#include "refdb/engine_text.h"

#include "common/encoding.h"

namespace korvel {

std::string ToEngineText(std::string_view utf8) { return Utf8ToCp932(utf8); }

std::string FromEngineText(std::string_view engine) { return Cp932ToUtf8(engine); }

}  // namespace korvel
