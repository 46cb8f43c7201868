// Where the running program file lives.
#pragma once

#include <filesystem>

namespace korvel::platform {

// Full path of the running executable; empty when it cannot be found.
std::filesystem::path ExecutablePath();

}  // namespace korvel::platform
