#include "harvest/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "common/encoding.h"
#include "harvest/result_file_reader.h"
#include "platform/path_text.h"
#include "platform/quiet_standard_error.h"
#include "platform/stdio_file.h"

namespace korvel {

namespace {

constexpr size_t kColumns = std::tuple_size_v<ResultRow>;
constexpr size_t kMaxSheetNameChars = 31;
constexpr double kMaxColumnWidth = 80;
constexpr uint8_t kPaperA4 = 9;  // libxlsxwriter's paper code

bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// UTF-16 code units of the UTF-8 character led by c: two for one outside the
// Basic Multilingual Plane (a four-byte sequence), else one.
size_t Utf16Units(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }

// The longest prefix of s that a cell holds, cut at a character boundary;
// units receives the length of the whole of s in UTF-16 code units.
std::string_view CutToCell(std::string_view s, size_t& units) {
  units = 0;
  size_t end = s.size();
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (IsUtf8Continuation(c)) continue;
    units += Utf16Units(c);
    if (units > kWorkbookMaxCellChars && end == s.size()) end = i;
  }
  return s.substr(0, end);
}

size_t Utf16Length(std::string_view s) {
  size_t units = 0;
  CutToCell(s, units);
  return units;
}

// Width in Excel's units (the width of a digit): full-width characters take
// two, ASCII and half-width katakana one.
double DisplayWidth(std::string_view s) {
  double width = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (IsUtf8Continuation(c)) continue;
    if (c < 0x80) {
      width += 1;
    } else if (c == 0xEF && i + 2 < s.size()) {
      // U+FF61 to U+FF9F, half-width katakana: EF BD A1 to EF BE 9F.
      const auto b1 = static_cast<unsigned char>(s[i + 1]), b2 = static_cast<unsigned char>(s[i + 2]);
      const bool half = (b1 == 0xBD && b2 >= 0xA1) || b1 == 0xBE;
      width += half ? 1 : 2;
    } else {
      width += 2;
    }
  }
  return width;
}

// A sheet name may not hold []:*?/\, begin or end with an apostrophe, or be
// longer than 31 characters.
std::string SheetName(std::string_view wanted) {
  std::string name;
  size_t chars = 0;
  for (size_t i = 0; i < wanted.size() && chars < kMaxSheetNameChars;) {
    size_t len = 1;
    while (i + len < wanted.size() && IsUtf8Continuation(static_cast<unsigned char>(wanted[i + len]))) ++len;
    const char c = wanted[i];
    name += std::string_view("[]:*?/\\").find(c) != std::string_view::npos ? std::string("_") : std::string(wanted.substr(i, len));
    i += len;
    ++chars;
  }
  while (!name.empty() && name.front() == '\'') name.erase(0, 1);
  while (!name.empty() && name.back() == '\'') name.pop_back();
  return name.empty() ? "Sheet1" : name;
}

std::optional<std::string> LibraryError(const std::string& what, lxw_error error) {
  if (error == LXW_NO_ERROR) return std::nullopt;
  return what + ": " + lxw_strerror(error);
}

std::string TooManyRows(size_t rows) {
  return "the result has " + std::to_string(rows) + " rows, more than the " + std::to_string(kWorkbookMaxRows - 1) +
         " a workbook sheet holds below its header; no workbook was written";
}

// One sheet written row by row in the library's constant-memory mode: each
// row goes to a temporary file as the next begins. The workbook is made
// beside its path and renamed onto it at the end, so a failure leaves none.
class SheetWriter {
 public:
  SheetWriter(const std::filesystem::path& path, const CutCellHandler& on_cut) : path_(path), on_cut_(on_cut) {
    partial_ = path;
    partial_ += ".partial";
  }
  ~SheetWriter() { Abandon(); }
  SheetWriter(const SheetWriter&) = delete;
  SheetWriter& operator=(const SheetWriter&) = delete;

  std::optional<std::string> Start(const std::string& sheet_name);
  // False once the sheet holds all the rows it can.
  bool HasRoom() const { return rows_ + 1 < kWorkbookMaxRows; }
  std::optional<std::string> AddRow(const ResultRow& utf8_row);
  std::optional<std::string> Finish();
  size_t rows() const { return rows_; }

 private:
  void Abandon();

  std::filesystem::path path_;
  std::filesystem::path partial_;
  const CutCellHandler& on_cut_;
  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  lxw_format* text_ = nullptr;
  std::array<std::string, kColumns> header_ = ResultFile::ColumnNames();
  std::array<double, kColumns> widths_{};
  size_t rows_ = 0;  // below the header
  bool finished_ = false;
};

std::optional<std::string> SheetWriter::Start(const std::string& sheet_name) {
  // A leftover of an earlier attempt goes first, be it a link: the library
  // would write through it.
  std::error_code ec;
  std::filesystem::remove(partial_, ec);
  // The library would say on its own that it cannot create the file, and only
  // at the end: try it first, and say it in our words.
  std::FILE* probe = platform::OpenStdioFile(partial_, "wb");
  if (probe == nullptr)
    return "cannot write " + platform::PathToUtf8(path_) + ": " + std::generic_category().message(errno);
  std::fclose(probe);

  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  // libxlsxwriter takes file names as UTF-8, on Windows too.
  workbook_ = workbook_new_opt(platform::PathToUtf8(partial_).c_str(), &options);
  if (workbook_ == nullptr) return "cannot create " + platform::PathToUtf8(partial_);
  // The library prints its own line for a failure that ours says too.
  platform::WithoutStandardError([&] {
    sheet_ = workbook_add_worksheet(workbook_, SheetName(sheet_name).c_str());
    if (sheet_ == nullptr) sheet_ = workbook_add_worksheet(workbook_, nullptr);
  });
  if (sheet_ == nullptr) return "cannot write " + platform::PathToUtf8(path_) + ": no temporary file for the sheet";

  // The text number format keeps a cell text when it is edited in Excel too.
  text_ = workbook_add_format(workbook_);
  format_set_num_format(text_, "@");
  lxw_format* bold = workbook_add_format(workbook_);
  format_set_num_format(bold, "@");
  format_set_bold(bold);

  for (size_t c = 0; c < kColumns; ++c) {
    widths_[c] = DisplayWidth(header_[c]);
    if (auto error = LibraryError("cannot write the header",
                                  worksheet_write_string(sheet_, 0, static_cast<lxw_col_t>(c), header_[c].c_str(), bold)))
      return error;
  }
  return std::nullopt;
}

std::optional<std::string> SheetWriter::AddRow(const ResultRow& utf8_row) {
  if (!HasRoom()) return TooManyRows(rows_ + 1);
  const size_t row = ++rows_;
  for (size_t c = 0; c < kColumns; ++c) {
    std::string_view value = utf8_row[c];
    if (value.size() > kWorkbookMaxCellChars) {
      size_t units = 0;
      value = CutToCell(value, units);
      if (value.size() < utf8_row[c].size() && on_cut_)
        on_cut_(CutCell{row + 1, c + 1, header_[c], units, Utf16Length(value)});
    }
    widths_[c] = std::max(widths_[c], DisplayWidth(value));
    const std::string cell(value);
    // write_string never reads a value as a number, date or formula.
    if (auto error = LibraryError("cannot write row " + std::to_string(row),
                                  worksheet_write_string(sheet_, static_cast<lxw_row_t>(row),
                                                         static_cast<lxw_col_t>(c), cell.c_str(), text_)))
      return error;
  }
  return std::nullopt;
}

std::optional<std::string> SheetWriter::Finish() {
  for (size_t c = 0; c < kColumns; ++c)
    worksheet_set_column(sheet_, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                         std::min(widths_[c] + 2, kMaxColumnWidth), nullptr);
  worksheet_freeze_panes(sheet_, 1, 0);
  // Printed: A4 across, one page wide, the header on every page.
  worksheet_set_landscape(sheet_);
  worksheet_set_paper(sheet_, kPaperA4);
  worksheet_fit_to_pages(sheet_, 1, 0);
  worksheet_repeat_rows(sheet_, 0, 0);
  worksheet_autofilter(sheet_, 0, 0, static_cast<lxw_row_t>(rows_), kColumns - 1);
  // Digits kept as text are meant: no green warning corner on every phone number.
  const std::string all = "A1:M" + std::to_string(rows_ + 1);
  worksheet_ignore_errors(sheet_, LXW_IGNORE_NUMBER_STORED_AS_TEXT, all.c_str());

  // Closing writes the file and frees the workbook.
  lxw_error closed = LXW_NO_ERROR;
  int system_error = 0;
  platform::WithoutStandardError([&] {
    errno = 0;
    closed = workbook_close(workbook_);
    system_error = errno;
  });
  workbook_ = nullptr;
  finished_ = true;
  std::optional<std::string> error = LibraryError("cannot write " + platform::PathToUtf8(path_), closed);
  // The library's own line named the system's reason; ours does instead.
  if (error && system_error != 0) *error += " (" + std::generic_category().message(system_error) + ")";
  std::error_code ec;
  if (!error) {
    std::filesystem::rename(partial_, path_, ec);
    if (ec) error = "cannot write " + platform::PathToUtf8(path_) + ": " + ec.message();
  }
  if (error) std::filesystem::remove(partial_, ec);
  return error;
}

// Frees an unfinished workbook without writing it, and removes what was begun.
void SheetWriter::Abandon() {
  if (workbook_ != nullptr) lxw_workbook_free(workbook_);
  workbook_ = nullptr;
  if (finished_) return;
  finished_ = true;
  std::error_code ec;
  std::filesystem::remove(partial_, ec);
}

}  // namespace

std::filesystem::path WorkbookPathFor(const std::filesystem::path& csv_path) {
  std::filesystem::path path = csv_path;
  return path.replace_extension(".xlsx");
}

std::optional<std::string> WriteWorkbook(const std::filesystem::path& path, const std::string& sheet_name,
                                         const std::vector<ResultRow>& rows, const CutCellHandler& on_cut) {
  if (rows.size() + 1 > kWorkbookMaxRows) return TooManyRows(rows.size());
  SheetWriter sheet(path, on_cut);
  if (auto error = sheet.Start(sheet_name)) return error;
  for (const ResultRow& row : rows)
    if (auto error = sheet.AddRow(row)) return error;
  return sheet.Finish();
}

std::optional<ExportError> ExportWorkbook(const std::filesystem::path& csv_path,
                                          const std::filesystem::path& xlsx_path, size_t* rows,
                                          const CutCellHandler& on_cut) {
  // A first reading checks every line and counts the rows, so that a file that
  // is no result file or does not fit a sheet is refused before a workbook is begun.
  const auto result_error = [&csv_path](const std::string& text) {
    return ExportError{ExportError::Side::ResultFile, text, {platform::FileFailureKind::Read, csv_path, {}}};
  };
  const auto workbook_error = [&xlsx_path](const std::string& text) {
    return ExportError{ExportError::Side::Workbook, text, {platform::FileFailureKind::Write, xlsx_path, {}}};
  };
  ResultFileReader reader;
  if (auto error = reader.Open(csv_path)) return result_error(*error);
  size_t total = 0;
  for (ResultRow row; reader.Next(row);) ++total;
  if (reader.error()) return result_error(*reader.error());
  if (total + 1 > kWorkbookMaxRows) return workbook_error(TooManyRows(total));

  ResultFileReader again;
  if (auto error = again.Open(csv_path)) return result_error(*error);
  SheetWriter sheet(xlsx_path, on_cut);
  if (auto error = sheet.Start(platform::PathToUtf8(csv_path.stem())))
    return workbook_error(*error);
  for (ResultRow row; again.Next(row);)
    if (auto error = sheet.AddRow(RowAsUtf8(std::move(row), again.encoding())))
      return workbook_error(*error);
  // The file may have changed since the first reading.
  if (again.error()) return result_error(*again.error());
  if (auto error = sheet.Finish()) return workbook_error(*error);
  if (rows != nullptr) *rows = sheet.rows();
  return std::nullopt;
}

}  // namespace korvel
