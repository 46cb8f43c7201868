// A result file read back, for the workbook export and for repeat harvests
// that pass over businesses an earlier file already holds.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harvest/result_file.h"

namespace korvel {

// The rows of a result file. Unlike ResultRow elsewhere in the engine, the
// values are UTF-8: both encodings of a result file convert to it without
// loss, and the workbook wants it.
struct ResultTable {
  CsvEncoding encoding = CsvEncoding::Cp932;
  std::vector<ResultRow> rows;
};

// Reads a file that ResultFile wrote (cp932, or UTF-8 with a byte-order mark).
// Returns an error text when the file cannot be read or is not a result file:
// its first line is not the result header, or a line is not a row of thirteen
// quoted values.
std::optional<std::string> ReadResultFile(const std::filesystem::path& path, ResultTable& table);

}  // namespace korvel
