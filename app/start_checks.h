// Checks the program makes before its window exists.
#pragma once

#include <optional>

namespace korvel::app {

class Desktop;

// The exit code of a program refused at start for its settings.
inline constexpr int kExitSettingsRefused = 2;

// The build's settings in effect (the site's address, the pause): when one
// cannot work, says so in a message box and returns the exit code to end with.
std::optional<int> RefuseInvalidBuildSettings(Desktop& desktop);

}  // namespace korvel::app
