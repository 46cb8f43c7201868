// An exclusive lock on a file for as long as a run writes it, so that a second
// run on the same file is refused instead of mixing its rows into the first's.
// Advisory (flock on POSIX; on Windows LockFileEx on one byte far past any data,
// so reads and writes of the file itself are never blocked): it goes away with
// the process however it ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/file_failure.h"

namespace korvel::platform {

class FileLock {
 public:
  enum class Open { Existing, CreateIfMissing };

  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Locks the file at path (created empty first with CreateIfMissing). A
  // failure when another lock holds it (in this process or another), or when
  // it cannot be opened; the file's content is never changed.
  std::optional<FileFailure> Acquire(const std::filesystem::path& path, Open open);
  void Release();
#ifdef _WIN32
  bool Held() const { return handle_ != nullptr; }
#else
  bool Held() const { return handle_ >= 0; }
#endif

  // True when another lock holds the existing file at path right now.
  static bool HeldElsewhere(const std::filesystem::path& path);

  // A failure (Deleted, Replaced) when path no longer names the locked file
  // since Acquire.
  std::optional<FileFailure> CheckStillInPlace() const;

 private:
  std::filesystem::path path_;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int handle_ = -1;
#endif
  std::uint64_t device_ = 0, inode_ = 0;  // the locked file's identity (volume and file index on Windows)
};

// A file-size limit (ulimit -f) makes a write fail like a full disk instead of
// killing the process in the middle of a row.
void IgnoreFileSizeLimitSignal();

}  // namespace korvel::platform
