// The system's own text for an error code, as UTF-8 without the trailing line
// end and full stop, read correctly whatever the system's language: on
// Windows from FormatMessageW, elsewhere from strerror_r.
#pragma once

#include <string>
#include <system_error>

namespace korvel::platform {

// An error of the system: errno, or a Windows (or Windows socket) error code.
std::error_code SystemError(int code);
// The calling thread's last error: errno, or GetLastError() on Windows.
std::error_code LastSystemError();

std::string SystemErrorText(const std::error_code& error);
#ifdef _WIN32
std::string SystemErrorText(unsigned long error);
#endif

// The errors a person meets most with files, for messages in the user's own words.
enum class CommonError {
  Other,
  AccessDenied,  // no permission
  NotFound,      // the file or a folder on its path does not exist
  DiskFull,      // no space left (or a file-size limit)
  ReadOnly,      // a read-only file system or medium
  InUse,         // another program holds the file
};
CommonError CommonErrorOf(const std::error_code& error);

}  // namespace korvel::platform
