#include "platform/debug_output.h"

#ifdef _WIN32
#include <windows.h>

#include <string>
#else
#include <cstdio>
#endif

namespace korvel::platform {

void WriteDebugOutput(std::string_view text) {
#ifdef _WIN32
  const std::string message(text);  // needs its terminating zero
  OutputDebugStringA(message.c_str());
#else
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
#endif
}

}  // namespace korvel::platform
