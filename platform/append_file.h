// A file that grows only at its end and can be cut back: the result file and
// the run journal. Paths reach the OS in full (UTF-16 on Windows), so folders
// with Japanese names work everywhere.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/file_failure.h"

namespace korvel::platform {

// What another program did to an open file since this one last wrote it.
enum class FileChange {
  None,       // still the file at its path, with the bytes written
  Shortened,  // fewer bytes than written (cut, emptied)
  Grown,      // more bytes than written
  Replaced,   // its path names another file now
  Deleted,    // its path names nothing now
};

class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile();  // closes quietly
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Each returns the failure (Create or Open, SymbolicLink, NotRegular), and
  // the file is then closed.
  std::optional<FileFailure> Create(const std::filesystem::path& path);  // created or emptied
  std::optional<FileFailure> OpenExisting(const std::filesystem::path& path);

  // Bytes in the file now; nullopt when the OS cannot tell.
  std::optional<long long> Size() const;
  // Whether the file is still the one at its path, holding size_written
  // bytes: a write after another program's change would land at an old
  // offset (a hole of NUL bytes) or in a file nobody sees.
  FileChange ChangeSince(long long size_written) const;
  // Cuts the file to size bytes; the next write goes there.
  bool TruncateTo(long long size);
  // Writes every byte or returns the failure; a partial write may remain.
  std::optional<FileFailure> Append(std::string_view bytes);
  // Closes; the failure when the OS reports one.
  std::optional<FileFailure> Close();

  bool IsOpen() const;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::optional<FileFailure> RefuseIfNotRegular();  // closes what it refuses
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  std::filesystem::path path_;
};

}  // namespace korvel::platform
