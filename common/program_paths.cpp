/*
 * Turns one layout, the program's folder and its mode, into the paths of the files the program
 * uses. The layout is worked out at first use and kept, but the user's database copy is looked for
 * afresh each time, so DatabasePath returns it once MaintenanceDatabasePath has made it. An empty
 * path means that no place was found.
 */
#include "common/program_paths.h"

#include <optional>
#include <system_error>

#include "platform/executable_path.h"
#include "platform/user_folders.h"
#include "platform/path_text.h"

#ifndef KORVEL_DATA_FROM_BIN
// From /usr/bin this leads to /usr/share/korvel; a build can define another path.
#define KORVEL_DATA_FROM_BIN "../share/korvel"
#endif

namespace korvel {

namespace {

namespace fs = std::filesystem;

constexpr const char* kDatabaseFile = "krv_data.db";
constexpr const char* kSettingsFile = "krv.ini";
constexpr const char* kUserFolder = "korvel";

struct Layout {
  fs::path folder;
  ProgramMode mode;
};

Layout DecideLayout(const fs::path& folder) {
  const bool portable = platform::IsWritableFolder(folder / "db");
  return {folder, portable ? ProgramMode::Portable : ProgramMode::Installed};
}

std::optional<Layout> g_layout_override;

const Layout& CurrentLayout() {
  // The override comes first, so a test folder applies even after the static below has been set,
  // and resetting it brings that layout back.
  if (g_layout_override) return *g_layout_override;
  static const Layout layout = DecideLayout(platform::ExecutablePath().parent_path());
  return layout;
}

fs::path PortableFile(const char* name) { return CurrentLayout().folder / "db" / name; }

// Relative to the program folder, so an installed tree can be moved (and unpacked anywhere to be tested).
fs::path ShippedDataFolder() { return (CurrentLayout().folder / KORVEL_DATA_FROM_BIN).lexically_normal(); }

fs::path UserFile(const fs::path& base, const char* name) {
  // An empty base stays empty: joining it would give a relative path such as korvel/krv.ini,
  // looked up in the working directory.
  return base.empty() ? fs::path{} : base / kUserFolder / name;
}

fs::path UserDatabasePath() { return UserFile(platform::UserDataHome(), kDatabaseFile); }

bool IsFile(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// Copies through a temporary name, so an interrupted copy never passes for the user's database.
bool CopyShippedDatabase(const fs::path& target, std::string* error) {
  const fs::path shipped = ShippedDataFolder() / kDatabaseFile;
  const fs::path partial = fs::path(target).concat(".part");
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (!ec) fs::copy_file(shipped, partial, fs::copy_options::overwrite_existing, ec);
  // The copy can take over read-only permissions from the shipped file, and the maintenance
  // commands need to write to it.
  if (!ec) fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  // The partial file is beside the target, so the rename stays in one folder and the target's name
  // appears only once the copy is complete.
  if (!ec) fs::rename(partial, target, ec);
  if (ec) {
    fs::remove(partial, ec);
    *error = "cannot copy " + platform::PathToUtf8(shipped) + " to " + platform::PathToUtf8(target);
    return false;
  }
  return true;
}

}  // namespace

ProgramMode Mode() { return CurrentLayout().mode; }

fs::path ProgramFolder() { return CurrentLayout().folder; }

fs::path DatabasePath() {
  if (Mode() == ProgramMode::Portable) return PortableFile(kDatabaseFile);
  const fs::path user_copy = UserDatabasePath();
  return IsFile(user_copy) ? user_copy : ShippedDataFolder() / kDatabaseFile;
}

fs::path MaintenanceDatabasePath(std::string* error) {
  if (Mode() == ProgramMode::Portable) return PortableFile(kDatabaseFile);
  const fs::path user_copy = UserDatabasePath();
  if (user_copy.empty()) {
    *error = "no home folder for the user's copy of the reference database";
    return {};
  }
  // An existing user copy is returned as it is, not refreshed from the shipped one.
  if (IsFile(user_copy) || CopyShippedDatabase(user_copy, error)) return user_copy;
  return {};
}

fs::path SettingsPath() {
  if (Mode() == ProgramMode::Portable) return PortableFile(kSettingsFile);
  return UserFile(platform::UserConfigHome(), kSettingsFile);
}

bool PrepareSettingsFolder() {
  const fs::path folder = SettingsPath().parent_path();
  std::error_code ec;
  if (Mode() == ProgramMode::Installed && !folder.empty()) fs::create_directories(folder, ec);
  // The folder itself is the test, whatever ec held: one that already existed is as good as one
  // just made.
  return !folder.empty() && fs::is_directory(folder, ec);
}

fs::path TranslationsFolder() {
  if (Mode() == ProgramMode::Portable) return CurrentLayout().folder / "translations";
  return ShippedDataFolder() / "translations";
}

fs::path LicenceNoticesPath() {
  for (const fs::path& candidate : {CurrentLayout().folder / "THIRD-PARTY-NOTICES.txt",
                                    (ShippedDataFolder() / ".." / "doc" / "korvel" / "copyright").lexically_normal()}) {
    if (IsFile(candidate)) return candidate;
  }
  return {};
}

void SetProgramFolderForTesting(const fs::path& folder) {
  if (folder.empty())
    g_layout_override.reset();
  else
    g_layout_override = DecideLayout(folder);
}

}  // namespace korvel
