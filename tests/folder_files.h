// What a folder holds, for the checks that a run leaves nothing stray beside its files.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace korvel::testing {

// The names of the entries directly inside dir, sorted.
inline std::vector<std::string> FileNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace korvel::testing
