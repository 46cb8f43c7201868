// A C stdio stream on a file named by a full path (UTF-16 on Windows).
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::platform {

// std::fopen with a path; mode as for fopen ("wb", "rb"). Null on failure.
std::FILE* OpenStdioFile(const std::filesystem::path& path, const char* mode);

// Replaces the file's content with bytes: nothing when written, else the system's
// reason ("Permission denied"), for a message that names the file.
std::optional<std::string> WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace korvel::platform
