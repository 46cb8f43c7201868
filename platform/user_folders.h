// The user's own folders for settings and data, and whether a folder takes new files.
#pragma once

#include <filesystem>

namespace korvel::platform {

// Linux: the XDG base directories ($XDG_CONFIG_HOME or ~/.config, $XDG_DATA_HOME or ~/.local/share).
// Windows: %APPDATA% for settings, %LOCALAPPDATA% for the data.
// Empty when the user has no home folder.
std::filesystem::path UserConfigHome();
std::filesystem::path UserDataHome();

// True when folder is a folder in which this process may create and replace files.
bool IsWritableFolder(const std::filesystem::path& folder);

}  // namespace korvel::platform
