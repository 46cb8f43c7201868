#include "common/program_paths.h"

#include <mutex>

#include "platform/executable_path.h"

namespace korvel {

namespace {
std::filesystem::path g_folder_override;
}

std::filesystem::path ProgramFolder() {
  if (!g_folder_override.empty()) return g_folder_override;
  static const std::filesystem::path folder = platform::ExecutablePath().parent_path();
  return folder;
}

std::filesystem::path DatabasePath() { return ProgramFolder() / "db" / "krv_data.db"; }
std::filesystem::path SettingsPath() { return ProgramFolder() / "db" / "krv.ini"; }
std::filesystem::path PageFilePath() { return ProgramFolder() / "db" / "tmp.dat"; }

void SetProgramFolderForTesting(const std::filesystem::path& folder) { g_folder_override = folder; }

}  // namespace korvel
