/*
 * Keeps one open file per object and writes at its end, once with Win32 handles and once with
 * POSIX descriptors behind the same methods. Create and OpenExisting close whatever was open,
 * remember the path, and let RefuseIfNotRegular examine the file just opened. Append, Size,
 * ChangeSince and TruncateTo then work on that handle; the remembered path serves the failure
 * reports and ChangeSince's comparison. A null handle or a negative descriptor marks the file as
 * closed. Append does not call ChangeSince, so a caller that wants the check makes it first.
 */
#include "platform/append_file.h"

#include "platform/system_error_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace korvel::platform {

namespace {

FileFailure Failure(FileFailureKind kind, const std::filesystem::path& path, std::error_code error = {}) {
  return {kind, path, error};
}

}  // namespace

// The result of Close is dropped here; a caller that needs to know of a failed close calls Close
// itself first.
AppendFile::~AppendFile() { Close(); }

#ifdef _WIN32

bool AppendFile::IsOpen() const { return handle_ != nullptr; }

namespace {
// Others may read the file while we write it (Excel, a viewer); deleting or
// renaming it stays possible, as on Linux.
HANDLE OpenHandle(const std::filesystem::path& path, DWORD disposition) {
  // The reparse flag opens a link itself instead of its target, which is how RefuseIfNotRegular
  // gets to see the link's attribute.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE | GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  // CreateFileW reports failure with a value that is not null, so it is mapped to the null the
  // other methods test for.
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}
}  // namespace

// Never through a link, never into a device: the file named is the file written.
std::optional<FileFailure> AppendFile::RefuseIfNotRegular() {
  BY_HANDLE_FILE_INFORMATION info{};
  const bool plain = GetFileType(handle_) == FILE_TYPE_DISK && GetFileInformationByHandle(handle_, &info) &&
                     (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
  if (plain) return std::nullopt;
  CloseHandle(handle_);
  handle_ = nullptr;
  return Failure(FileFailureKind::NotRegular, path_);
}

std::optional<FileFailure> AppendFile::Create(const std::filesystem::path& path) {
  Close();
  path_ = path;
  handle_ = OpenHandle(path, CREATE_ALWAYS);
  if (!handle_) return Failure(FileFailureKind::Create, path, LastSystemError());
  return RefuseIfNotRegular();
}

std::optional<FileFailure> AppendFile::OpenExisting(const std::filesystem::path& path) {
  Close();
  path_ = path;
  handle_ = OpenHandle(path, OPEN_EXISTING);
  if (!handle_) return Failure(FileFailureKind::Open, path, LastSystemError());
  if (auto refused = RefuseIfNotRegular()) return refused;
  LARGE_INTEGER end{};
  if (!SetFilePointerEx(handle_, end, nullptr, FILE_END)) {
    // Read before Close, since CloseHandle may overwrite the thread's last error.
    const std::error_code error = LastSystemError();
    Close();
    return Failure(FileFailureKind::Open, path, error);
  }
  return std::nullopt;
}

std::optional<long long> AppendFile::Size() const {
  LARGE_INTEGER size{};
  if (!handle_ || !GetFileSizeEx(handle_, &size)) return std::nullopt;
  return size.QuadPart;
}

namespace {
// Whether two handles reach the same file (volume and file index).
bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}
}  // namespace

FileChange AppendFile::ChangeSince(long long size_written) const {
  BY_HANDLE_FILE_INFORMATION ours{};
  if (!handle_ || !GetFileInformationByHandle(handle_, &ours)) return FileChange::None;  // the write says why
  // Backup semantics let this open succeed on a directory too, so a folder now standing at the
  // path comes out as Replaced.
  HANDLE named = CreateFileW(path_.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return FileChange::Deleted;
  BY_HANDLE_FILE_INFORMATION theirs{};
  const bool known = GetFileInformationByHandle(named, &theirs);
  CloseHandle(named);
  if (known && !SameFile(ours, theirs)) return FileChange::Replaced;
  // A deleted file whose last handle is still open may keep its name, pending.
  FILE_STANDARD_INFO standard{};
  if (GetFileInformationByHandleEx(handle_, FileStandardInfo, &standard, sizeof standard) &&
      (standard.DeletePending || standard.NumberOfLinks == 0))
    return FileChange::Deleted;
  // The size arrives in two 32-bit halves: high 1 and low 5 make 4294967296 + 5 = 4294967301
  // bytes.
  const long long size = (static_cast<long long>(ours.nFileSizeHigh) << 32) | ours.nFileSizeLow;
  if (size < size_written) return FileChange::Shortened;
  if (size > size_written) return FileChange::Grown;
  return FileChange::None;
}

bool AppendFile::TruncateTo(long long size) {
  LARGE_INTEGER at{};
  at.QuadPart = size;
  // SetEndOfFile cuts at the current position, so the pointer must move first; it also stays there
  // for the next Append.
  return handle_ && SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) && SetEndOfFile(handle_);
}

std::optional<FileFailure> AppendFile::Append(std::string_view bytes) {
  if (!handle_) return Failure(FileFailureKind::NotOpen, path_);
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count, so long input goes out in pieces of at most 1 GiB; 2.5 GiB
    // takes at least three rounds.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr)) return Failure(FileFailureKind::Write, path_, LastSystemError());
    if (written == 0) return Failure(FileFailureKind::Write, path_, SystemError(ERROR_DISK_FULL));
    bytes.remove_prefix(written);
  }
  return std::nullopt;
}

std::optional<FileFailure> AppendFile::Close() {
  if (!handle_) return std::nullopt;
  const bool ok = CloseHandle(handle_);
  // Cleared even when closing failed, so that a later Close or the destructor does not close the
  // same handle again.
  handle_ = nullptr;
  if (!ok) return Failure(FileFailureKind::Close, path_, LastSystemError());
  return std::nullopt;
}

#else

bool AppendFile::IsOpen() const { return fd_ >= 0; }

std::optional<FileFailure> AppendFile::Create(const std::filesystem::path& path) {
  Close();
  path_ = path;
  // Never through a link: the file named is the file written.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd_ < 0 && errno == ELOOP) return Failure(FileFailureKind::SymbolicLink, path);
  if (fd_ < 0) return Failure(FileFailureKind::Create, path, LastSystemError());
  return RefuseIfNotRegular();
}

std::optional<FileFailure> AppendFile::OpenExisting(const std::filesystem::path& path) {
  Close();
  path_ = path;
  // O_APPEND puts each write at the file's current end, so no seek is needed here as on Windows.
  // O_NONBLOCK keeps the open from hanging on a FIFO without a reader.
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  // With O_NOFOLLOW, a link as the last part of the path fails with ELOOP, which gets its own
  // failure kind.
  if (fd_ < 0 && errno == ELOOP) return Failure(FileFailureKind::SymbolicLink, path);
  if (fd_ < 0) return Failure(FileFailureKind::Open, path, LastSystemError());
  return RefuseIfNotRegular();
}

std::optional<FileFailure> AppendFile::RefuseIfNotRegular() {
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) return std::nullopt;
  ::close(fd_);
  fd_ = -1;
  return Failure(FileFailureKind::NotRegular, path_);
}

std::optional<long long> AppendFile::Size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
  return static_cast<long long>(st.st_size);
}

FileChange AppendFile::ChangeSince(long long size_written) const {
  struct stat ours {}, named {};
  if (fd_ < 0 || ::fstat(fd_, &ours) != 0) return FileChange::None;  // the write says why
  if (::stat(path_.c_str(), &named) != 0) return FileChange::Deleted;
  // An inode number is unique only within its device, so both are compared. A program that saves
  // by renaming a new file over the old one shows up here.
  if (named.st_dev != ours.st_dev || named.st_ino != ours.st_ino) return FileChange::Replaced;
  if (ours.st_size < size_written) return FileChange::Shortened;
  if (ours.st_size > size_written) return FileChange::Grown;
  return FileChange::None;
}

bool AppendFile::TruncateTo(long long size) {
  // ftruncate leaves the offset alone, and a file from Create has no O_APPEND: cut from 100 to 60
  // bytes without the seek, the next write would start at 100 and leave 40 NUL bytes.
  return fd_ >= 0 && ::ftruncate(fd_, size) == 0 && ::lseek(fd_, size, SEEK_SET) >= 0;
}

std::optional<FileFailure> AppendFile::Append(std::string_view bytes) {
  if (fd_ < 0) return Failure(FileFailureKind::NotOpen, path_);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    // A signal arrived before any byte was written, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure(FileFailureKind::Write, path_, LastSystemError());
    // No progress without an error is reported as a full disk; otherwise the loop could go on
    // forever.
    if (n == 0) return Failure(FileFailureKind::Write, path_, SystemError(ENOSPC));
    // write may take fewer bytes than asked: if 4 of 10 went out, the next round starts at the
    // fifth.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return std::nullopt;
}

std::optional<FileFailure> AppendFile::Close() {
  if (fd_ < 0) return std::nullopt;
  const int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0) return Failure(FileFailureKind::Close, path_, LastSystemError());
  return std::nullopt;
}

#endif

}  // namespace korvel::platform
