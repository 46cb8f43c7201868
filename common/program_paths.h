// Files of the system, always found from the program file's folder.
#pragma once

#include <filesystem>

namespace korvel {

std::filesystem::path ProgramFolder();
std::filesystem::path DatabasePath();  // db/krv_data.db
std::filesystem::path SettingsPath();  // db/krv.ini
std::filesystem::path PageFilePath();  // db/tmp.dat

// Tests and tools may place the files elsewhere.
void SetProgramFolderForTesting(const std::filesystem::path& folder);

}  // namespace korvel
