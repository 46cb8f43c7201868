// korvel-cli export: a result file as an Excel workbook.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/command_registry.h"
#include "cli/exit_code.h"
#include "cli/map_file_export.h"
#include "cli/option_checks.h"
#include "harvest/workbook.h"
#include "platform/path_text.h"

namespace korvel::cli {
namespace {

// Converts a result file into an Excel workbook or a map, chosen by the extension of the output
// path. RunExport settles the path and format first and refuses unknown types, a missing input and
// an output that is the input itself, all before anything is written. Maps are handed over to
// ExportMapFile, while workbooks are written here, with ReportCut called back for shortened cells.
struct ExportOptions {
  std::string csv;
  std::string out;
};

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec)) return true;
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

// The files export writes, by the --out file's extension in any letter case:
// a workbook, or a map (harvest/map_export.h).
bool WritesWorkbook(const std::filesystem::path& path) {
  // extension() gives the last extension with its dot, so a.csv.XLSX yields .XLSX and then .xlsx.
  // Only ASCII letters are changed, which leaves the bytes of other UTF-8 characters intact.
  std::string extension = platform::PathToUtf8(path.extension());
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension == ".xlsx";
}

// Each cut cell on standard error, as it is written: where, and how long
// before and after, in characters as Excel counts them.
void ReportCut(const CutCell& cut) {
  std::cerr << "korvel-cli export: row " << cut.row << ", column " << cut.column << " (" << cut.column_name
            << "): " << cut.chars_before << " characters cut to " << cut.chars_after << " (a cell holds at most "
            << kWorkbookMaxCellChars << ")\n";
}

ExitCode RunExport(const ExportOptions& o) {
  const std::filesystem::path csv = platform::PathFromUtf8(o.csv);
  const std::filesystem::path xlsx = o.out.empty() ? WorkbookPathFor(csv) : platform::PathFromUtf8(o.out);
  // Empty means that the path is not a map, in which case it has to be a workbook.
  const std::optional<MapFormat> map = MapFormatFor(xlsx);
  if (!map && !WritesWorkbook(xlsx))
    return Fail("export", ExitCode::Usage,
                "cannot write " + o.out + ": export writes a workbook (.xlsx) or a map (.kml, .geojson)");
  std::error_code ec;
  if (!std::filesystem::exists(csv, ec)) return Fail("export", ExitCode::Usage, "no result file " + o.csv);
  // The result file is the source of the export, so writing over it would destroy the rows being
  // converted.
  if (SameFile(csv, xlsx))
    return Fail("export", ExitCode::Usage, "the workbook would replace the result file; give --out FILE.xlsx");
  if (map) return ExportMapFile(csv, xlsx, *map);
  size_t rows = 0;
  // The side of the error picks the exit code: trouble with the result file is a usage error,
  // anything else a file problem. The row count goes to standard output only after success, apart
  // from the cut reports on standard error.
  if (auto error = ExportWorkbook(csv, xlsx, &rows, ReportCut))
    return Fail("export", error->side == ExportError::Side::ResultFile ? ExitCode::Usage : ExitCode::FileProblem,
                error->text);
  std::cout << "rows: " << rows << "\nfile: " << platform::PathToUtf8(xlsx) << "\n";
  return ExitCode::Done;
}

RegisterCommand reg([](CLI::App& app) {
  // The callback holds its own reference to the options, because CLI11 writes into them long after
  // this lambda has ended.
  auto o = std::make_shared<ExportOptions>();
  CLI::App* cmd = app.add_subcommand(
      "export",
      "Turn a result file (cp932 or UTF-8 CSV) into an Excel workbook.\n"
      "One sheet, every value a text cell, the header row bold and frozen, an autofilter, fitted column\n"
      "widths.\n"
      "A value longer than a cell holds (32,767 characters) is cut at a character boundary and named on\n"
      "standard error.\n"
      "Exit 0 written, 2 no result file, not a result file or an --out of another type, 4 the workbook\n"
      "cannot be written (also when the result has more rows than a sheet holds, 1,048,575 below the header).\n"
      "With --out FILE.kml or FILE.geojson it writes a map instead (UTF-8): a point per row with a latitude\n"
      "and longitude, the name as its title and the other values as its description (KML) or properties\n"
      "(GeoJSON); rows without a position are counted and named on standard error.");
  cmd->add_option("FILE.csv", o->csv, "Result file of a harvest")->required();
  cmd->add_option("--out", o->out,
                  "Workbook to write (default: FILE.xlsx beside the result file), or a map: FILE.kml, FILE.geojson")
      ->take_last()
      ->check(FileName());
  cmd->callback([o] { SetExitCode(RunExport(*o)); });
});

}  // namespace
}  // namespace korvel::cli
