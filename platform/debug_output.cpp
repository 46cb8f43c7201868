#include "platform/debug_output.h"

#ifdef _WIN32
#include <windows.h>

#include <string>
#else
#include <cstdio>
#endif

namespace korvel::platform {

#ifdef _WIN32

void WriteDebugOutput(std::string_view utf8) {
  // Debuggers read the A form in the ANSI code page; go there through UTF-16.
  const int wide_size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), wide_size);
  const int ansi_size = WideCharToMultiByte(CP_ACP, 0, wide.data(), wide_size, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(ansi_size), '\0');  // keeps its terminating zero for the call
  WideCharToMultiByte(CP_ACP, 0, wide.data(), wide_size, ansi.data(), ansi_size, nullptr, nullptr);
  OutputDebugStringA(ansi.c_str());
}

#else

void WriteDebugOutput(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

#endif

}  // namespace korvel::platform
