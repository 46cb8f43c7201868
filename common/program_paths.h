// Files of the system. One decision, taken once from the program file's folder, picks where they live:
// - portable (the program's own folder is its home): when db/ beside the program exists and takes new files,
//   everything is in it: db/krv_data.db and db/krv.ini;
// - installed (read-only under a prefix such as /usr): the reference database ships in share/korvel/, the
//   settings are the user's ($XDG_CONFIG_HOME/korvel/krv.ini), and the maintenance commands rebuild a user
//   copy ($XDG_DATA_HOME/korvel/krv_data.db) that is then read instead of the shipped one.
// Nothing is ever found from the working directory.
#pragma once

#include <filesystem>
#include <string>

namespace korvel {

enum class ProgramMode { Portable, Installed };

ProgramMode Mode();
std::filesystem::path ProgramFolder();

// The reference database to read.
std::filesystem::path DatabasePath();
// The reference database the maintenance commands rebuild. Installed, the user's copy, made from the
// shipped one the first time; empty with *error set when that copy cannot be made.
std::filesystem::path MaintenanceDatabasePath(std::string* error);

std::filesystem::path SettingsPath();
// Makes sure the settings file can be written; false when it cannot. Portable, a missing db/ is not
// created (no folder, no saved settings, as always); installed, the user's settings folder is.
bool PrepareSettingsFolder();

// Where the translations that ship with the program are (Qt's qtbase_ja.qm).
std::filesystem::path TranslationsFolder();

// The terms of what the program ships from others: THIRD-PARTY-NOTICES.txt beside the Windows
// programs, else the Debian package's copyright file. Empty when neither is there (a build folder).
std::filesystem::path LicenceNoticesPath();

// Tests and tools may place the program elsewhere; the mode is decided anew for that folder. An empty
// folder goes back to the program file's own.
void SetProgramFolderForTesting(const std::filesystem::path& folder);

}  // namespace korvel
