// A whole (small) file's bytes.
#pragma once

#include <filesystem>
#include <string>

namespace korvel {

// The file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

}  // namespace korvel
