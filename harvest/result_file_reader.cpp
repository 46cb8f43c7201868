#include "harvest/result_file_reader.h"

#include <fstream>
#include <iterator>

#include "common/encoding.h"
#include "platform/path_text.h"

namespace korvel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Splits one CSV record starting at pos into fields; pos ends after its line
// end. A double quote inside a quoted value is doubled by ResultFile, but
// files written before that held it single: a quote that neither doubles nor
// closes the value is kept as part of it. Every byte that matters here is
// ASCII, and no cp932 trail byte takes an ASCII punctuation value.
std::vector<std::string> ReadRecord(std::string_view text, size_t& pos) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  while (pos < text.size()) {
    const char c = text[pos++];
    if (quoted) {
      if (c != '"') {
        field += c;
        continue;
      }
      const char next = pos < text.size() ? text[pos] : '\n';
      if (next == '"') {
        field += '"';
        ++pos;
      } else if (next == ',' || next == '\r' || next == '\n') {
        quoted = false;
      } else {
        field += '"';
      }
    } else if (c == '"' && field.empty()) {
      quoted = true;
    } else if (c == ',') {
      fields.push_back(std::move(field));
      field.clear();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
      break;
    } else {
      field += c;
    }
  }
  fields.push_back(std::move(field));
  return fields;
}

}  // namespace

std::optional<std::string> ReadResultFile(const std::filesystem::path& path, ResultTable& table) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + platform::PathToUtf8(path);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return "cannot read " + platform::PathToUtf8(path);

  std::string_view text = bytes;
  table = ResultTable{};
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    table.encoding = CsvEncoding::Utf8;
    text.remove_prefix(kByteOrderMark.size());
  }
  const std::string header =
      table.encoding == CsvEncoding::Utf8 ? Cp932ToUtf8(ResultFile::HeaderLine()) : ResultFile::HeaderLine();
  const size_t header_end = text.find_first_of("\r\n");
  if (text.substr(0, header_end) != header)
    return platform::PathToUtf8(path) + " is not a Korvel result file: its first line is not the result header";

  size_t pos = header_end;
  if (pos < text.size() && text[pos] == '\r') ++pos;
  if (pos < text.size() && text[pos] == '\n') ++pos;
  for (int line = 2; pos < text.size(); ++line) {
    std::vector<std::string> fields = ReadRecord(text, pos);
    // A row has a comma after every value, so a fourteenth, empty field.
    if (fields.size() == 14 && fields.back().empty()) fields.pop_back();
    if (fields.size() != 13)
      return platform::PathToUtf8(path) + " is not a Korvel result file: line " + std::to_string(line) +
             " is not a row of 13 values";
    ResultRow row;
    for (size_t i = 0; i < row.size(); ++i)
      row[i] = table.encoding == CsvEncoding::Utf8 ? std::move(fields[i]) : Cp932ToUtf8(fields[i]);
    table.rows.push_back(std::move(row));
  }
  return std::nullopt;
}

}  // namespace korvel
