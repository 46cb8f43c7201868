/*
 * Writes the bytes to a new temporary file in the target's folder, flushes it to disk, then
 * renames it over the target, which is itself never opened for writing. The order matters:
 * renaming before the flush could leave the target's name on incomplete data after a power cut.
 * When a step fails, the temporary file is removed and the failure goes back to the caller.
 */
#include "platform/replace_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>

#include "platform/system_error_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace korvel::platform {
namespace {

// Unique per process and call: the window and the command line may write the
// same file at once, and neither must rename the other's half-written bytes.
std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
#ifdef _WIN32
  const unsigned long process = GetCurrentProcessId();
#else
  const long process = static_cast<long>(getpid());
#endif
  std::filesystem::path temporary = path;
  // In process 4120 the first call for settings.json gives settings.json.4120-0.tmp and the second
  // settings.json.4120-1.tmp. Staying in the same folder lets the rename replace the target
  // without copying data across volumes.
  temporary += "." + std::to_string(process) + "-" + std::to_string(counter++) + ".tmp";
  return temporary;
}

#ifdef _WIN32

std::optional<FileFailure> WriteWhole(const std::filesystem::path& path, std::string_view bytes) {
  // CREATE_NEW fails on a name already taken instead of reusing that file, and share mode 0 keeps
  // others from opening it until it is closed.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FileFailure{FileFailureKind::Create, path, LastSystemError()};
  std::optional<FileFailure> failure;
  std::size_t done = 0;
  while (!failure && done < bytes.size()) {
    // At most 1 MiB a call, so the length fits a DWORD: 2.5 MiB goes out as 1, 1 and 0.5 MiB.
    // Empty bytes skip the loop and leave an empty file.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
      failure = FileFailure{FileFailureKind::Write, path, LastSystemError()};
    done += written;
  }
  if (!failure && !FlushFileBuffers(file)) failure = FileFailure{FileFailureKind::Write, path, LastSystemError()};
  if (!CloseHandle(file) && !failure) failure = FileFailure{FileFailureKind::Close, path, LastSystemError()};
  return failure;
}

std::optional<FileFailure> RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return std::nullopt;
  // Names the target, while failures from WriteWhole name the temporary file.
  return FileFailure{FileFailureKind::Write, to, LastSystemError()};
}

void RemoveQuietly(const std::filesystem::path& path) { DeleteFileW(path.c_str()); }

#else

std::optional<FileFailure> WriteWhole(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return FileFailure{FileFailureKind::Create, path, LastSystemError()};
  std::optional<FileFailure> failure;
  std::size_t done = 0;
  while (!failure && done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal that arrived before any byte was written is no failure: done is unchanged, so the
    // same bytes are tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) failure = FileFailure{FileFailureKind::Write, path, LastSystemError()};
    else done += static_cast<std::size_t>(written);
  }
  if (!failure && ::fsync(fd) != 0) failure = FileFailure{FileFailureKind::Write, path, LastSystemError()};
  // Closed on every path, but a close error is kept only when nothing failed before it, so the
  // first cause is reported.
  if (::close(fd) != 0 && !failure) failure = FileFailure{FileFailureKind::Close, path, LastSystemError()};
  return failure;
}

// The rename reaches the disk with its folder's entry.
std::optional<FileFailure> RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return FileFailure{FileFailureKind::Write, to, LastSystemError()};
  // A bare name such as settings.json has no parent path; its folder is the current one.
  const std::filesystem::path folder = to.has_parent_path() ? to.parent_path() : std::filesystem::path(".");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The rename has already taken effect, so a folder that cannot be opened or synced is not
  // reported as a failure.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

void RemoveQuietly(const std::filesystem::path& path) { ::unlink(path.c_str()); }

#endif

}  // namespace

std::optional<FileFailure> ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path temporary = TemporaryBeside(path);
  std::optional<FileFailure> failure = WriteWhole(temporary, bytes);
  if (!failure) failure = RenameOver(temporary, path);
  if (failure) RemoveQuietly(temporary);
  return failure;
}

}  // namespace korvel::platform
