/*
 * Runs one map export and reports on it: the callback names each row without a position on
 * standard error, and the totals and the file's path go to standard output only after ExportMap
 * has returned no error.
 */
#include "cli/map_file_export.h"

#include <iostream>

#include "platform/path_text.h"

namespace korvel::cli {

ExitCode ExportMapFile(const std::filesystem::path& csv, const std::filesystem::path& out, MapFormat format) {
  MapExportCounts counts;
  const auto error = ExportMap(csv, out, format, &counts, [](const UnplacedRow& row) {
    std::cerr << "korvel-cli export: line " << row.line << " (" << row.name
              << ") has no latitude and longitude; it is not on the map\n";
  });
  // Any error side other than ResultFile ends as FileProblem.
  if (error)
    return Fail("export", error->side == MapExportError::Side::ResultFile ? ExitCode::Usage : ExitCode::FileProblem,
                error->text);
  std::cout << "points: " << counts.placed << "\n";
  if (counts.unplaced > 0) std::cout << "rows without a position: " << counts.unplaced << "\n";
  std::cout << "file: " << platform::PathToUtf8(out) << "\n";
  return ExitCode::Done;
}

}  // namespace korvel::cli
