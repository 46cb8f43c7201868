// Opening a file with the program the desktop associates with its type.
#pragma once

#include <filesystem>

namespace korvel::platform {

// Starts the associated program on file and returns without waiting for it.
// The path reaches the opener as one argument, never through a shell. False
// when the opener could not be started.
bool OpenWithAssociatedProgram(const std::filesystem::path& file);

}  // namespace korvel::platform
