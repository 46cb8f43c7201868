// The operating system's debugger output: the one diagnostic channel the
// maintenance commands write to.
#pragma once

#include <string_view>

namespace korvel::platform {

// Writes one message. The bytes go out as given: on Windows to the debugger
// (OutputDebugStringA, so in the ANSI code page), elsewhere to standard error
// followed by a line feed.
void WriteDebugOutput(std::string_view text);

}  // namespace korvel::platform
