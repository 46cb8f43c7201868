// A C stdio stream on a file named by a full path (UTF-16 on Windows).
#pragma once

#include <cstdio>
#include <filesystem>

namespace korvel::platform {

// std::fopen with a path; mode as for fopen ("wb", "rb"). Null on failure.
std::FILE* OpenStdioFile(const std::filesystem::path& path, const char* mode);

}  // namespace korvel::platform
