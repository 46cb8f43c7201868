// The system's own text for a Windows error code, as UTF-8 without the
// trailing line end and full stop, for messages that name a file.
#pragma once

#ifdef _WIN32
#include <string>

namespace korvel::platform {

std::string SystemErrorText(unsigned long error);

}  // namespace korvel::platform
#endif
