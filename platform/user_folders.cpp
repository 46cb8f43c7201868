#include "platform/user_folders.h"

#ifdef _WIN32
#include <windows.h>

#include <stdlib.h>
#else
#include <fcntl.h>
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

// A file actually made and removed: the folder's access test says yes for every folder that
// exists (Program Files included), whatever its security settings allow.
bool IsWritableFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return false;
  const std::filesystem::path probe = folder / (L"krv-write-test-" + std::to_wstring(GetCurrentProcessId()) + L".tmp");
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);  // removes it
  return true;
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

// A file actually made and removed, as on Windows: a read-only mount or a policy module may refuse
// what the mode bits allow.
bool IsWritableFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return false;
  const std::filesystem::path probe = folder / ("krv-write-test-" + std::to_string(getpid()) + ".tmp");
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return unlink(probe.c_str()) == 0;
}

#endif

}  // namespace korvel::platform
