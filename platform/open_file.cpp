#include "platform/open_file.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;
#endif

namespace korvel::platform {

#ifdef _WIN32

bool OpenWithAssociatedProgram(const std::filesystem::path& file) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

#else

bool OpenWithAssociatedProgram(const std::filesystem::path& file) {
  // An absolute path cannot be taken for an option of the opener.
  std::error_code error;
  const std::string target = std::filesystem::absolute(file, error).string();
  if (error) return false;
  char opener[] = "xdg-open";
  std::string argument = target;
  char* argv[] = {opener, argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) return false;
  // xdg-open may stay until the program it starts ends; reap it whenever that is.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

#endif

}  // namespace korvel::platform
