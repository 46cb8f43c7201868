// korvel-cli export with --out FILE.kml or FILE.geojson: the result file as a map.
#pragma once

#include <filesystem>

#include "cli/exit_code.h"
#include "harvest/map_export.h"

namespace korvel::cli {

// Writes the map file and says what it holds; the rows without a position are
// counted and named on standard error.
ExitCode ExportMapFile(const std::filesystem::path& csv, const std::filesystem::path& out, MapFormat format);

}  // namespace korvel::cli
