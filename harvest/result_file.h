// The result CSV file of a run: a fixed header, then one row per extracted
// detail page. Excel on a Japanese Windows opens it as it is: cp932, CR LF,
// every value quoted, a comma after every value.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/append_file.h"
#include "site/detail_row.h"

namespace korvel {

// Against formula injection: each value beginning with "=", "+", "-", "@",
// a tab or a CR gets a leading "'", so a spreadsheet shows it as text.
void GuardFormulas(ResultRow& row);

// Encoding of the file. Values always arrive in UTF-8: a UTF-8 file (with a
// byte-order mark) writes them as they are, a cp932 file converts them.
enum class CsvEncoding { Cp932, Utf8 };

class ResultFile {
 public:
  ResultFile() = default;
  ~ResultFile();  // closes quietly; call Close to learn of a failure
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  // Creates the file or empties it, and writes the header line.
  // Returns the failure; the file is then not open.
  std::optional<platform::FileFailure> Open(const std::filesystem::path& path,
                                            CsvEncoding encoding = CsvEncoding::Cp932);

  // Opens an existing file to append rows after its first `size` bytes; any
  // bytes past them (a row nobody recorded) are cut off first.
  std::optional<platform::FileFailure> OpenToContinue(const std::filesystem::path& path, long long size,
                                            CsvEncoding encoding = CsvEncoding::Cp932);

  // Writes one row in a single write, handed to the OS at once, once
  // CheckUnchanged holds. Returns the failure; a partly
  // written row is cut off again.
  std::optional<platform::FileFailure> AppendRow(const ResultRow& values);

  // The failure (Shortened, Grown, Replaced, Deleted) when another program
  // has changed the file since its last write: the file is no longer
  // the run's, and nothing more is written to it.
  std::optional<platform::FileFailure> CheckUnchanged();
  // Whether CheckUnchanged found the file changed: its rows are not known.
  bool ChangedElsewhere() const { return changed_elsewhere_; }

  // Closes the file. Returns the failure when the close fails.
  std::optional<platform::FileFailure> Close();

  bool IsOpen() const { return file_.IsOpen(); }
  long long Size() const { return size_; }  // bytes written, all in complete lines
  const std::filesystem::path& Path() const { return path_; }

  // The header line (145 bytes in cp932) without its line end.
  static const std::string& HeaderLine(CsvEncoding encoding = CsvEncoding::Cp932);
  // The header as the file begins: byte-order mark (UTF-8 only), header line, line end.
  static std::string HeaderBytes(CsvEncoding encoding);
  // The thirteen column names of the header, UTF-8.
  static const std::array<std::string, 13>& ColumnNames();
  // One row with its line end, as AppendRow writes it.
  static std::string FormatRow(const ResultRow& values, CsvEncoding encoding = CsvEncoding::Cp932);
  // How a row whose last value (the page address) is last_value ends.
  static std::string FormatRowEnd(const std::string& last_value, CsvEncoding encoding);

 private:
  std::optional<platform::FileFailure> WriteAll(const std::string& bytes);

  platform::AppendFile file_;
  CsvEncoding encoding_ = CsvEncoding::Cp932;
  long long size_ = 0;  // bytes written so far: every one belongs to a complete line
  bool changed_elsewhere_ = false;
  std::filesystem::path path_;
};

}  // namespace korvel
