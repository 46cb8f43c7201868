// Reading a downloaded page file back as raw lines.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// A missing file has no lines. The text ends at the first zero byte; CR LF,
// a lone CR and a lone LF end lines; a final line end adds no empty line.
std::vector<std::string> ReadPageLines(const std::filesystem::path& file);

// The same cutting rule applied to bytes already in memory.
std::vector<std::string> SplitPageLines(std::string_view bytes);

}  // namespace korvel
