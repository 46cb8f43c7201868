// The result as an Excel workbook (.xlsx): one sheet, the thirteen headed
// columns, every value a text cell. The CSV stays the run's own, crash-safe
// file; the workbook is made from it afterwards, row by row, so memory stays
// the same whatever the number of rows.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harvest/result_file.h"
#include "platform/file_failure.h"

namespace korvel {

// Excel's limits: rows of a sheet (the header row included) and characters of
// a cell, counted as Excel counts them, in UTF-16 code units.
constexpr std::size_t kWorkbookMaxRows = 1048576;
constexpr std::size_t kWorkbookMaxCellChars = 32767;

// A value longer than a cell holds, cut at the last whole character that fits.
struct CutCell {
  std::size_t row = 0;     // of the sheet, 1 for the header; also the line of the result file
  std::size_t column = 0;  // 1 to 13
  std::string column_name;  // its header, UTF-8
  std::size_t chars_before = 0;  // UTF-16 code units, as Excel counts
  std::size_t chars_after = 0;
};
using CutCellHandler = std::function<void(const CutCell&)>;

// NAME.csv -> NAME.xlsx, in the same folder.
std::filesystem::path WorkbookPathFor(const std::filesystem::path& csv_path);

// Writes rows (UTF-8 values) under the result header: the header row bold and
// frozen, an autofilter over the columns, widths fitted to the content, and
// every value written as text, so that digits keep their leading zeros and a
// value beginning with = + - @ never becomes a formula. sheet_name is cleaned
// up to what a sheet may be called. The workbook is written beside path and
// then renamed onto it, so a failure leaves no half workbook. A value longer
// than a cell holds is cut and on_cut told. Returns an error text on failure,
// also when the rows are more than a sheet holds.
std::optional<std::string> WriteWorkbook(const std::filesystem::path& path, const std::string& sheet_name,
                                         const std::vector<ResultRow>& rows, const CutCellHandler& on_cut = {});

struct ExportError {
  enum class Side { ResultFile, Workbook } side;  // which file it is about
  std::string text;           // an English diagnostic naming the file
  platform::FileFailure file;  // the file it is about: Read (the result file) or Write (the workbook)
};

// Reads the result file csv_path row by row and writes it as the workbook
// xlsx_path, as WriteWorkbook does, its sheet named after the CSV file. rows,
// when given, receives the row count.
std::optional<ExportError> ExportWorkbook(const std::filesystem::path& csv_path,
                                          const std::filesystem::path& xlsx_path, size_t* rows = nullptr,
                                          const CutCellHandler& on_cut = {});

}  // namespace korvel
