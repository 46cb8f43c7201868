// The result as an Excel workbook (.xlsx): one sheet, the thirteen headed
// columns, every value a text cell. The CSV stays the run's own, crash-safe
// file; the workbook is made from it afterwards.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harvest/result_file.h"

namespace korvel {

// NAME.csv -> NAME.xlsx, in the same folder.
std::filesystem::path WorkbookPathFor(const std::filesystem::path& csv_path);

// Writes rows (UTF-8 values) under the result header: the header row bold and
// frozen, an autofilter over the columns, widths fitted to the content, and
// every value written as text, so that digits keep their leading zeros and a
// value beginning with = + - @ never becomes a formula. sheet_name is cleaned
// up to what a sheet may be called. The workbook is written beside path and
// then renamed onto it, so a failure leaves no half workbook. Returns an error
// text on failure.
std::optional<std::string> WriteWorkbook(const std::filesystem::path& path, const std::string& sheet_name,
                                         const std::vector<ResultRow>& rows);

struct ExportError {
  enum class Side { ResultFile, Workbook } side;  // which file it is about
  std::string text;
};

// Reads the result file csv_path and writes it as the workbook xlsx_path, its
// sheet named after the CSV file. rows, when given, receives the row count.
std::optional<ExportError> ExportWorkbook(const std::filesystem::path& csv_path,
                                          const std::filesystem::path& xlsx_path, size_t* rows = nullptr);

}  // namespace korvel
