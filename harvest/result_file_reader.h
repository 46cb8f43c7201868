// A result file read back row by row, for the workbook export and for repeat
// harvests that pass over businesses an earlier file already holds. Memory
// stays at one row, whatever the size of the file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "harvest/result_file.h"

namespace korvel {

class ResultFileReader {
 public:
  // A row longer than this is no row a run writes: a row comes from one page
  // (at most 32 MiB), and quoting at most doubles it.
  static constexpr std::size_t kMaxRowBytes = std::size_t{64} << 20;

  // Opens a file that ResultFile wrote (cp932, or UTF-8 with a byte-order
  // mark) and reads its header. An error text naming the file when it is not
  // a regular file, cannot be read or does not begin with the result header.
  std::optional<std::string> Open(const std::filesystem::path& path);

  CsvEncoding encoding() const { return encoding_; }

  // The next row, its values in the file's encoding. False at the end of the
  // file and on an error; error() then says what is wrong.
  bool Next(ResultRow& row);
  const std::optional<std::string>& error() const { return error_; }

  // The line of the row Next gave last (the header is line 1).
  std::size_t line() const { return line_; }

 private:
  int Get();
  int Peek();
  bool Fill();
  bool ReadRecord(std::vector<std::string>& fields);
  std::optional<std::string> Refuse(const std::string& reason) const;

  std::filesystem::path path_;
  std::ifstream in_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool read_failed_ = false;
  CsvEncoding encoding_ = CsvEncoding::Cp932;
  std::size_t line_ = 1;
  std::vector<std::string> fields_;
  std::optional<std::string> error_;
};

// A row's values as UTF-8, from the file's encoding; both convert without loss.
ResultRow RowAsUtf8(ResultRow row, CsvEncoding encoding);

}  // namespace korvel
