/*
 * Wraps system error numbers as error codes, turns them into readable text and sorts them into a
 * few common kinds that callers can branch on. On Windows the category decides how a number is
 * read, since errno values and Windows codes overlap; elsewhere the value is read as an errno
 * number whatever the category. LastSystemError has to run before another call can overwrite the
 * thread's last error.
 */
#include "platform/system_error_text.h"

#ifdef _WIN32
#include <windows.h>

#include <filesystem>

#include "platform/path_text.h"
#else
#include <cerrno>
#include <cstring>
#endif

namespace korvel::platform {

namespace {

#ifndef _WIN32
// strerror_r comes in two forms; each overload takes what its form returns.
[[maybe_unused]] const char* ErrorTextOf(int result, const char* buffer) { return result == 0 ? buffer : nullptr; }
// The GNU form returns the text itself, which may lie outside the buffer, so the buffer is
// ignored.
[[maybe_unused]] const char* ErrorTextOf(const char* result, const char*) { return result; }
#endif

}  // namespace

std::error_code SystemError(int code) { return {code, std::system_category()}; }

#ifdef _WIN32

std::error_code LastSystemError() { return SystemError(static_cast<int>(GetLastError())); }

std::string SystemErrorText(unsigned long error) {
  wchar_t* text = nullptr;
  // The system allocates the message and stores its address in text, hence the cast, and LocalFree
  // gives it back. A code without a message yields n = 0 and the number is used instead.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = n ? std::wstring(text, n) : L"error " + std::to_wstring(error);
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.' ||
                              message.back() == L' ' || message.back() == L'\u3002'))
    message.pop_back();
  // The path is only a carrier here, to reach the UTF-16 to UTF-8 conversion.
  return PathToUtf8(std::filesystem::path(message));
}

std::string SystemErrorText(const std::error_code& error) {
  // errno values (from the C library) have no Windows text of their own.
  if (error.category() == std::generic_category()) return error.message();
  return SystemErrorText(static_cast<unsigned long>(error.value()));
}

CommonError CommonErrorOf(const std::error_code& error) {
  // The category comes first because 5 is access denied as a Windows code but an input/output
  // error as an errno value.
  if (error.category() == std::generic_category()) {
    const std::error_condition c = error.default_error_condition();
    if (c == std::errc::permission_denied) return CommonError::AccessDenied;
    if (c == std::errc::no_such_file_or_directory) return CommonError::NotFound;
    if (c == std::errc::no_space_on_device || c == std::errc::file_too_large) return CommonError::DiskFull;
    if (c == std::errc::read_only_file_system) return CommonError::ReadOnly;
    if (c == std::errc::device_or_resource_busy || c == std::errc::text_file_busy) return CommonError::InUse;
    return CommonError::Other;
  }
  switch (error.value()) {
    case ERROR_ACCESS_DENIED: return CommonError::AccessDenied;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return CommonError::NotFound;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return CommonError::DiskFull;
    case ERROR_WRITE_PROTECT: return CommonError::ReadOnly;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return CommonError::InUse;
    default: return CommonError::Other;
  }
}

#else

std::error_code LastSystemError() { return SystemError(errno); }

std::string SystemErrorText(const std::error_code& error) {
  char buffer[256] = "";
  // The return type of strerror_r picks the ErrorTextOf overload. Null or empty text falls back to
  // the number, as in "error 5000".
  const char* text = ErrorTextOf(strerror_r(error.value(), buffer, sizeof buffer), buffer);
  return text != nullptr && *text ? std::string(text) : "error " + std::to_string(error.value());
}

CommonError CommonErrorOf(const std::error_code& error) {
  switch (error.value()) {
    case EACCES:
    case EPERM: return CommonError::AccessDenied;
    case ENOENT: return CommonError::NotFound;
    case ENOSPC:
    case EDQUOT:
    // A used-up quota (EDQUOT) and a file-size limit (EFBIG) stop a write as a full disk does, so
    // they share its kind.
    case EFBIG: return CommonError::DiskFull;
    case EROFS: return CommonError::ReadOnly;
    case EBUSY:
    case ETXTBSY: return CommonError::InUse;
    default: return CommonError::Other;
  }
}

#endif

}  // namespace korvel::platform
