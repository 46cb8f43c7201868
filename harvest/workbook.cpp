#include "harvest/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <system_error>

#include "common/encoding.h"
#include "harvest/result_file_reader.h"
#include "platform/path_text.h"

namespace korvel {

namespace {

constexpr size_t kColumns = 13;
constexpr size_t kMaxSheetRows = 1048576;      // Excel's limit, the header row included
constexpr size_t kMaxCellBytes = 32767;  // the longest string libxlsxwriter writes into a cell
constexpr size_t kMaxSheetNameChars = 31;
constexpr double kMaxColumnWidth = 80;
constexpr uint8_t kPaperA4 = 9;  // libxlsxwriter's paper code

bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Cuts at a character boundary.
std::string_view CutUtf8(std::string_view s, size_t max_bytes) {
  if (s.size() <= max_bytes) return s;
  size_t end = max_bytes;
  while (end > 0 && IsUtf8Continuation(static_cast<unsigned char>(s[end]))) --end;
  return s.substr(0, end);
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

}  // namespace

std::filesystem::path WorkbookPathFor(const std::filesystem::path& csv_path) {
  std::filesystem::path path = csv_path;
  return path.replace_extension(".xlsx");
}

std::optional<std::string> WriteWorkbook(const std::filesystem::path& path, const std::string& sheet_name,
                                         const std::vector<ResultRow>& rows) {
  if (rows.size() + 1 > kMaxSheetRows)
    return "a workbook sheet holds at most " + std::to_string(kMaxSheetRows - 1) + " rows; the result has " +
           std::to_string(rows.size());

  const std::string header_cp932 = ResultFile::HeaderLine();
  std::array<std::string, kColumns> header;
  {
    size_t column = 0;
    std::string name;
    for (char c : Cp932ToUtf8(header_cp932)) {
      if (c == '"') continue;
      if (c == ',') {
        header[column++] = std::move(name);
        name.clear();
      } else {
        name += c;
      }
    }
    header[column] = std::move(name);
  }

  std::filesystem::path partial = path;
  partial += ".partial";
  // libxlsxwriter takes file names as UTF-8, on Windows too.
  lxw_workbook* workbook = workbook_new(platform::PathToUtf8(partial).c_str());
  if (workbook == nullptr) return "cannot create " + platform::PathToUtf8(partial);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, SheetName(sheet_name).c_str());
  if (sheet == nullptr) sheet = workbook_add_worksheet(workbook, nullptr);

  // The text number format keeps a cell text when it is edited in Excel too.
  lxw_format* text = workbook_add_format(workbook);
  format_set_num_format(text, "@");
  lxw_format* bold = workbook_add_format(workbook);
  format_set_num_format(bold, "@");
  format_set_bold(bold);

  std::optional<std::string> error;
  std::array<double, kColumns> widths{};
  for (size_t c = 0; c < kColumns && !error; ++c) {
    widths[c] = DisplayWidth(header[c]);
    error = LibraryError("cannot write the header", worksheet_write_string(sheet, 0, c, header[c].c_str(), bold));
  }
  for (size_t r = 0; r < rows.size() && !error; ++r) {
    for (size_t c = 0; c < kColumns && !error; ++c) {
      const std::string value(CutUtf8(rows[r][c], kMaxCellBytes));
      widths[c] = std::max(widths[c], DisplayWidth(value));
      // write_string never reads a value as a number, date or formula.
      error = LibraryError("cannot write row " + std::to_string(r + 1),
                           worksheet_write_string(sheet, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c),
                                                  value.c_str(), text));
    }
  }
  if (!error) {
    for (size_t c = 0; c < kColumns; ++c)
      worksheet_set_column(sheet, c, c, std::min(widths[c] + 2, kMaxColumnWidth), nullptr);
    worksheet_freeze_panes(sheet, 1, 0);
    // Printed: A4 across, one page wide, the header on every page.
    worksheet_set_landscape(sheet);
    worksheet_set_paper(sheet, kPaperA4);
    worksheet_fit_to_pages(sheet, 1, 0);
    worksheet_repeat_rows(sheet, 0, 0);
    worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(rows.size()), kColumns - 1);
    // Digits kept as text are meant: no green warning corner on every phone number.
    const std::string all = "A1:M" + std::to_string(rows.size() + 1);
    worksheet_ignore_errors(sheet, LXW_IGNORE_NUMBER_STORED_AS_TEXT, all.c_str());
  }
  // Closing writes the file; it also frees the workbook after a failed write.
  const lxw_error closed = workbook_close(workbook);
  if (!error) error = LibraryError("cannot write " + platform::PathToUtf8(path), closed);

  std::error_code ec;
  if (!error) {
    std::filesystem::rename(partial, path, ec);
    if (ec) error = "cannot write " + platform::PathToUtf8(path) + ": " + ec.message();
  }
  if (error) std::filesystem::remove(partial, ec);
  return error;
}

std::optional<ExportError> ExportWorkbook(const std::filesystem::path& csv_path,
                                          const std::filesystem::path& xlsx_path, size_t* rows) {
  ResultTable table;
  if (auto error = ReadResultFile(csv_path, table)) return ExportError{ExportError::Side::ResultFile, *error};
  if (auto error = WriteWorkbook(xlsx_path, platform::PathToUtf8(csv_path.stem()), table.rows))
    return ExportError{ExportError::Side::Workbook, *error};
  if (rows != nullptr) *rows = table.rows.size();
  return std::nullopt;
}

}  // namespace korvel
