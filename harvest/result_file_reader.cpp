#include "harvest/result_file_reader.h"

#include <string_view>
#include <system_error>

#include "common/encoding.h"
#include "platform/path_text.h"

namespace korvel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kBufferBytes = 64 * 1024;
constexpr std::size_t kColumns = std::tuple_size_v<ResultRow>;

// Why a path that is not a regular file cannot be a result file.
std::optional<std::string> NotARegularFile(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  const std::string name = platform::PathToUtf8(path);
  if (status.type() == std::filesystem::file_type::not_found) return "cannot read " + name + ": there is no such file";
  if (ec) return "cannot read " + name + ": " + ec.message();
  if (status.type() == std::filesystem::file_type::directory) return name + " is a folder, not a result file";
  if (status.type() != std::filesystem::file_type::regular)
    return name + " is not a regular file (a device, a pipe or a socket), not a result file";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ResultFileReader::Open(const std::filesystem::path& path) {
  path_ = path;
  if (auto refused = NotARegularFile(path)) return refused;
  in_.open(path, std::ios::binary);
  if (!in_) return "cannot read " + platform::PathToUtf8(path);
  buffer_.resize(kBufferBytes);

  // The header is the first line, of known length: nothing longer is read for it.
  const std::string cp932_header = ResultFile::HeaderLine(CsvEncoding::Cp932);
  const std::string utf8_header = std::string(kByteOrderMark) + ResultFile::HeaderLine(CsvEncoding::Utf8);
  std::string first;
  while (first.size() <= utf8_header.size() && Peek() != -1 && Peek() != '\r' && Peek() != '\n')
    first += static_cast<char>(Get());
  if (read_failed_) return "cannot read " + platform::PathToUtf8(path);
  if (first.starts_with(kByteOrderMark)) encoding_ = CsvEncoding::Utf8;
  if (first != (encoding_ == CsvEncoding::Utf8 ? utf8_header : cp932_header))
    return Refuse("its first line is not the result header");
  if (Peek() == '\r') Get();
  if (Peek() == '\n') Get();
  return std::nullopt;
}

bool ResultFileReader::Fill() {
  if (read_failed_ || !in_) return false;
  in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  end_ = static_cast<std::size_t>(in_.gcount());
  pos_ = 0;
  if (in_.bad()) read_failed_ = true;
  return end_ > 0;
}

int ResultFileReader::Peek() {
  if (pos_ == end_ && !Fill()) return -1;
  return static_cast<unsigned char>(buffer_[pos_]);
}

int ResultFileReader::Get() {
  const int c = Peek();
  if (c != -1) ++pos_;
  return c;
}

std::optional<std::string> ResultFileReader::Refuse(const std::string& reason) const {
  return platform::PathToUtf8(path_) + " is not a Korvel result file: " + reason;
}

// Splits one CSV record into fields, up to and past its line end. A double
// quote inside a quoted value is doubled by ResultFile, but files written
// before that held it single: a quote that neither doubles nor closes the
// value is kept as part of it. Every byte that matters here is ASCII, and no
// cp932 trail byte takes an ASCII punctuation value. False when the record is
// longer than any row a run writes.
bool ResultFileReader::ReadRecord(std::vector<std::string>& fields) {
  fields.clear();
  fields.emplace_back();
  std::size_t bytes = 0;
  bool quoted = false;
  for (int c; (c = Get()) != -1;) {
    if (++bytes > kMaxRowBytes) return false;
    std::string& field = fields.back();
    if (quoted) {
      if (c != '"') {
        field += static_cast<char>(c);
        continue;
      }
      const int next = Peek();
      if (next == '"') {
        field += '"';
        Get();
      } else if (next == ',' || next == '\r' || next == '\n' || next == -1) {
        quoted = false;
      } else {
        field += '"';
      }
    } else if (c == '"' && field.empty()) {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
      // More fields than a row has: the line is no row, whatever follows.
      if (fields.size() > kColumns + 1) return true;
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && Peek() == '\n') Get();
      break;
    } else {
      field += static_cast<char>(c);
    }
  }
  return true;
}

bool ResultFileReader::Next(ResultRow& row) {
  if (error_ || Peek() == -1) {
    if (read_failed_ && !error_) error_ = "cannot read " + platform::PathToUtf8(path_);
    return false;
  }
  ++line_;
  if (!ReadRecord(fields_)) {
    error_ = Refuse("line " + std::to_string(line_) + " is longer than " + std::to_string(kMaxRowBytes >> 20) +
                    " MiB, longer than any row");
    return false;
  }
  if (read_failed_) {
    error_ = "cannot read " + platform::PathToUtf8(path_);
    return false;
  }
  // A row has a comma after every value, so a fourteenth, empty field.
  if (fields_.size() == kColumns + 1 && fields_.back().empty()) fields_.pop_back();
  if (fields_.size() != kColumns) {
    error_ = Refuse("line " + std::to_string(line_) + " is not a row of 13 values");
    return false;
  }
  for (std::size_t i = 0; i < kColumns; ++i) row[i].swap(fields_[i]);
  return true;
}

ResultRow RowAsUtf8(ResultRow row, CsvEncoding encoding) {
  if (encoding == CsvEncoding::Cp932)
    for (auto& value : row) value = Cp932ToUtf8(value);
  return row;
}

}  // namespace korvel
