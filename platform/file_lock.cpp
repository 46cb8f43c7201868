#include "platform/file_lock.h"

#ifdef _WIN32
#include <windows.h>

#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

#include "platform/system_error_text.h"

namespace korvel::platform {

FileLock::~FileLock() { Release(); }

#ifdef _WIN32

namespace {

// Windows locks are mandatory: the locked byte lies far beyond any real data, so
// the run's own writes and other readers (Excel) are never blocked by it.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

// Shared for reading, writing and deleting, as the result file and journal are
// written, truncated and removed through handles of their own.
HANDLE OpenForLock(const std::filesystem::path& path, DWORD disposition) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// A link or a device would carry our writes somewhere the user did not name.
std::optional<FileFailure> RefuseIfNotPlainFile(HANDLE h, const std::filesystem::path& path) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
    return FileFailure{FileFailureKind::NotRegular, path, {}};
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return FileFailure{FileFailureKind::SymbolicLink, path, {}};
  return std::nullopt;
}

bool LockByte(HANDLE h) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
}


bool Identity(HANDLE h, std::uint64_t* volume, std::uint64_t* index) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return false;
  *volume = info.dwVolumeSerialNumber;
  *index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return true;
}

}  // namespace

std::optional<FileFailure> FileLock::Acquire(const std::filesystem::path& path, Open open) {
  Release();
  HANDLE h = OpenForLock(path, open == Open::CreateIfMissing ? OPEN_ALWAYS : OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return FileFailure{FileFailureKind::Open, path, LastSystemError()};
  if (auto refused = RefuseIfNotPlainFile(h, path)) {
    CloseHandle(h);
    return refused;
  }
  if (!LockByte(h)) {
    const DWORD err = GetLastError();
    CloseHandle(h);
    if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING)
      return FileFailure{FileFailureKind::HeldByAnotherRun, path, {}};
    return FileFailure{FileFailureKind::Lock, path, SystemError(static_cast<int>(err))};
  }
  Identity(h, &device_, &inode_);
  handle_ = h;
  path_ = path;
  return std::nullopt;
}

bool FileLock::HeldElsewhere(const std::filesystem::path& path) {
  HANDLE h = OpenForLock(path, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool held = !LockByte(h) && GetLastError() == ERROR_LOCK_VIOLATION;
  CloseHandle(h);  // drops a lock taken just now
  return held;
}

void FileLock::Release() {
  if (handle_ == nullptr) return;
  CloseHandle(static_cast<HANDLE>(handle_));  // drops the lock
  handle_ = nullptr;
}

std::optional<FileFailure> FileLock::CheckStillInPlace() const {
  if (handle_ == nullptr) return std::nullopt;
  HANDLE h = OpenForLock(path_, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return FileFailure{FileFailureKind::Deleted, path_, {}};
  std::uint64_t volume = 0, index = 0;
  const bool known = Identity(h, &volume, &index);
  CloseHandle(h);
  if (known && (volume != device_ || index != inode_))
    return FileFailure{FileFailureKind::Replaced, path_, {}};
  return std::nullopt;
}

// Windows has no file-size signal.
void IgnoreFileSizeLimitSignal() {}

#else

std::optional<FileFailure> FileLock::Acquire(const std::filesystem::path& path, Open open) {
  Release();
  // O_NOFOLLOW and O_NONBLOCK: a planted link is refused, and a FIFO does not
  // hang the open; neither is a file we may write.
  const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (open == Open::CreateIfMissing ? O_CREAT : 0);
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0 && errno == ELOOP) return FileFailure{FileFailureKind::SymbolicLink, path, {}};
  if (fd < 0) return FileFailure{FileFailureKind::Open, path, LastSystemError()};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return FileFailure{FileFailureKind::NotRegular, path, {}};
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return FileFailure{FileFailureKind::HeldByAnotherRun, path, {}};
    return FileFailure{FileFailureKind::Lock, path, SystemError(err)};
  }
  handle_ = fd;
  path_ = path;
  device_ = st.st_dev;
  inode_ = st.st_ino;
  return std::nullopt;
}

bool FileLock::HeldElsewhere(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

void FileLock::Release() {
  if (handle_ < 0) return;
  ::close(handle_);  // drops the lock
  handle_ = -1;
}

std::optional<FileFailure> FileLock::CheckStillInPlace() const {
  if (handle_ < 0) return std::nullopt;
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return FileFailure{FileFailureKind::Deleted, path_, {}};
  if (st.st_dev != device_ || st.st_ino != inode_) return FileFailure{FileFailureKind::Replaced, path_, {}};
  return std::nullopt;
}

void IgnoreFileSizeLimitSignal() { std::signal(SIGXFSZ, SIG_IGN); }

#endif

}  // namespace korvel::platform
