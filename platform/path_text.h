// Paths as UTF-8 text and back, the same on every system. Windows keeps paths
// in UTF-16; its narrow conversions go through the ANSI code page and would
// lose characters, so text edges (command line, messages, SQLite) use these.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvel::platform {

std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);

}  // namespace korvel::platform
