/*
 * Opens and writes files through C stdio and turns a failure into the C library's text for errno.
 * WriteWholeFile empties the target on opening it, so a failed write can leave it cut short.
 */
#include "platform/stdio_file.h"

#include <cerrno>
#include <string>
#include <system_error>

namespace korvel::platform {

std::FILE* OpenStdioFile(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
  const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(path.c_str(), wide_mode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

std::optional<std::string> WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  const auto reason = [] { return std::generic_category().message(errno); };
  errno = 0;
  std::FILE* file = OpenStdioFile(path, "wb");
  if (file == nullptr) return reason();
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int write_error = errno;
  if (std::fclose(file) != 0 || !written) {
    // fclose may have changed errno, so the write's own error is put back and wins when both fail.
    if (!written) errno = write_error;
    return reason();
  }
  return std::nullopt;
}

}  // namespace korvel::platform
