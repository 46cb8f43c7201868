// A file that could not be used, as data: what was done to which file, and
// the system's error. Each front end words it itself.
#pragma once

#include <filesystem>
#include <system_error>

namespace korvel::platform {

enum class FileFailureKind {
  Create,        // could not be created (or emptied)
  Open,          // could not be opened
  Read,          // could not be read
  Write,         // could not be written
  Close,         // the system reported a failure on closing it
  Lock,          // could not be locked
  Remove,        // could not be removed
  HeldByAnotherRun,  // another run holds it locked
  SymbolicLink,  // a symbolic link: never written through
  NotRegular,    // not a regular file (a folder, a device, a pipe)
  NotOpen,       // written while not open
  Deleted,       // deleted during the run
  Replaced,      // replaced by another file during the run
  Shortened,     // cut by another program during the run
  Grown,         // written to by another program during the run
};

struct FileFailure {
  FileFailureKind kind = FileFailureKind::Write;
  std::filesystem::path path;
  std::error_code error;  // the system's error, when there is one
  bool operator==(const FileFailure&) const = default;
};

}  // namespace korvel::platform
