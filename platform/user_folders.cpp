#include "platform/user_folders.h"

#ifdef _WIN32
#include <io.h>
#include <stdlib.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <system_error>

namespace korvel::platform {

#ifdef _WIN32

namespace {
std::filesystem::path FromEnvironment(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path{};
}
}  // namespace

std::filesystem::path UserConfigHome() { return FromEnvironment(L"APPDATA"); }
std::filesystem::path UserDataHome() { return FromEnvironment(L"LOCALAPPDATA"); }

bool IsWritableFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  return std::filesystem::is_directory(folder, ec) && _waccess(folder.c_str(), 2) == 0;
}

#else

namespace {

std::filesystem::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // Services and su without -l may run without HOME; the password database still knows it.
  const long size_hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size_hint > 0 ? static_cast<std::size_t>(size_hint) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

// The XDG rule: the variable when it holds an absolute path, else the default under the home folder.
std::filesystem::path BaseFolder(const char* variable, const char* below_home) {
  if (const char* value = std::getenv(variable); value && *value == '/') return value;
  const std::filesystem::path home = HomeFolder();
  return home.empty() ? home : home / below_home;
}

}  // namespace

std::filesystem::path UserConfigHome() { return BaseFolder("XDG_CONFIG_HOME", ".config"); }
std::filesystem::path UserDataHome() { return BaseFolder("XDG_DATA_HOME", ".local/share"); }

bool IsWritableFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  return std::filesystem::is_directory(folder, ec) && access(folder.c_str(), W_OK | X_OK) == 0;
}

#endif

}  // namespace korvel::platform
