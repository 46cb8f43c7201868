// A small file written whole or not at all (the settings file): the bytes go
// to a temporary file beside it, reach the disk, and the temporary file is
// renamed over the old one, so a crash or a power cut at any moment leaves
// either the old bytes or the new.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/file_failure.h"

namespace korvel::platform {

// Nothing when path holds bytes now; else the failure, and path is unchanged.
std::optional<FileFailure> ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes);

}  // namespace korvel::platform
