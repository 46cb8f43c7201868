// The operating system's debugger output: the one diagnostic channel the
// maintenance commands write to.
#pragma once

#include <string_view>

namespace korvel::platform {

// Writes one message given as UTF-8. On Windows it goes to the debugger
// (OutputDebugStringA, so converted to the ANSI code page), elsewhere to
// standard error followed by a line feed.
void WriteDebugOutput(std::string_view utf8);

}  // namespace korvel::platform
