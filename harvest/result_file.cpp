/*
 * Writes the result rows as complete CSV lines and tracks in size_ how long the file should be.
 * Open starts a file with its header, while OpenToContinue cuts an existing one back to a given
 * length; either must succeed before AppendRow. Each append first compares the file with size_,
 * then goes through WriteAll, which moves size_ on only after success. The static functions build
 * the same bytes without touching a file.
 */
#include "harvest/result_file.h"

#include "platform/system_error_text.h"

#include <string_view>

#include "common/encoding.h"
#include "common/text.h"
#include "platform/path_text.h"

namespace korvel {

namespace {

// Counted from zero: the fifth value, under 住所 in HeaderLine. It must follow if the columns are
// reordered.
constexpr size_t kAddressColumn = 4;

// Every value is quoted and followed by a comma, the last one too. A value
// that is not UTF-8 is written empty, as it cannot be told what it says. In a
// cp932 file a character cp932 cannot hold is "?", in the address (which is
// half-width) "-".
void AppendValue(std::string& out, std::string_view value, CsvEncoding encoding, size_t column) {
  if (encoding == CsvEncoding::Utf8) {
    AppendCsvQuoted(out, IsWellFormedUtf8(value) ? value : std::string_view());
  } else {
    AppendCsvQuoted(out, Utf8ToCp932(value, column == kAddressColumn ? '-' : '?'));
  }
  out += ',';
}

}  // namespace

void GuardFormulas(ResultRow& row) {
  // Neither AppendRow nor FormatRow does this, so the caller guards a row before passing it on.
  // "-5" becomes "'-5"; a second call leaves it alone, as it now begins with "'".
  for (std::string& value : row)
    if (!value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos)
      value.insert(0, 1, '\'');
}

ResultFile::~ResultFile() = default;

const std::string& ResultFile::HeaderLine(CsvEncoding encoding) {
  static const std::string utf8 =
      "\"名称\",\"名称かな\",\"業種\",\"郵便番号\",\"住所\",\"電話番号\",\"最寄駅\",\"距離\","
      "\"標高\",\"緯度（世界測地系）\",\"経度（世界測地系）\",\"マップコード\",\"ページURL\"";
  static const std::string cp932 = Utf8ToCp932(utf8);
  return encoding == CsvEncoding::Utf8 ? utf8 : cp932;
}

std::string ResultFile::HeaderBytes(CsvEncoding encoding) {
  return (encoding == CsvEncoding::Utf8 ? "\xEF\xBB\xBF" : "") + HeaderLine(encoding) + "\r\n";
}

const std::array<std::string, 13>& ResultFile::ColumnNames() {
  // Splitting at bare commas works because no column name holds a comma or a quote. The header's
  // twelve commas give indexes 0 to 12; a further name would need a larger array, as the index is
  // not checked.
  static const std::array<std::string, 13> names = [] {
    std::array<std::string, 13> header;
    size_t column = 0;
    for (char c : HeaderLine(CsvEncoding::Utf8)) {
      if (c == '"') continue;
      if (c == ',') {
        ++column;
      } else {
        header[column] += c;
      }
    }
    return header;
  }();
  return names;
}

std::string ResultFile::FormatRow(const ResultRow& values, CsvEncoding encoding) {
  std::string row;
  for (size_t column = 0; column < values.size(); ++column) AppendValue(row, values[column], encoding, column);
  row += "\r\n";
  return row;
}

std::string ResultFile::FormatRowEnd(const std::string& last_value, CsvEncoding encoding) {
  std::string end;
  // AppendValue picks the cp932 replacement character by column, so the real index of the last
  // value is passed to get the same bytes as FormatRow.
  AppendValue(end, last_value, encoding, std::tuple_size_v<ResultRow> - 1);
  end += "\r\n";
  return end;
}

std::optional<platform::FileFailure> ResultFile::Open(const std::filesystem::path& path, CsvEncoding encoding) {
  path_ = path;
  // Reset before the header is written: WriteAll adds to size_ on success and cuts the file back
  // to it on failure.
  size_ = 0;
  changed_elsewhere_ = false;
  encoding_ = encoding;
  if (auto err = file_.Create(path)) return err;
  if (auto err = WriteAll(HeaderBytes(encoding))) {
    file_.Close();
    return err;
  }
  return std::nullopt;
}

std::optional<platform::FileFailure> ResultFile::OpenToContinue(const std::filesystem::path& path, long long size,
                                                      CsvEncoding encoding) {
  path_ = path;
  encoding_ = encoding;
  changed_elsewhere_ = false;
  if (auto err = file_.OpenExisting(path)) return err;
  const std::optional<long long> now = file_.Size();
  std::optional<platform::FileFailure> error;
  if (!now) {
    // The system error is read here, before the Close below can replace it.
    error = platform::FileFailure{platform::FileFailureKind::Read, path, platform::LastSystemError()};
  } else if (*now < size) {
    // With size 5000, a file of 5200 bytes is cut to 5000, but one of 4900 has lost rows that
    // cutting cannot bring back, so it is refused untouched.
    error = platform::FileFailure{platform::FileFailureKind::Shortened, path, {}};
  } else if (!file_.TruncateTo(size)) {
    error = platform::FileFailure{platform::FileFailureKind::Write, path, platform::LastSystemError()};
  }
  if (error) {
    file_.Close();
    return error;
  }
  size_ = size;
  return std::nullopt;
}

std::optional<platform::FileFailure> ResultFile::AppendRow(const ResultRow& values) {
  if (!file_.IsOpen()) return platform::FileFailure{platform::FileFailureKind::NotOpen, path_, {}};
  if (auto changed = CheckUnchanged()) return changed;
  return WriteAll(FormatRow(values, encoding_));
}

std::optional<platform::FileFailure> ResultFile::CheckUnchanged() {
  using platform::FileFailureKind;
  const platform::FileChange change = file_.ChangeSince(size_);
  // Once set, this stays true until the file is opened again, even if a later check finds no
  // change.
  changed_elsewhere_ = changed_elsewhere_ || change != platform::FileChange::None;
  const auto failure = [this](FileFailureKind kind) { return platform::FileFailure{kind, path_, {}}; };
  switch (change) {
    case platform::FileChange::None: return std::nullopt;
    case platform::FileChange::Shortened: return failure(FileFailureKind::Shortened);
    case platform::FileChange::Grown: return failure(FileFailureKind::Grown);
    case platform::FileChange::Replaced: return failure(FileFailureKind::Replaced);
    case platform::FileChange::Deleted: return failure(FileFailureKind::Deleted);
  }
  return std::nullopt;
}

std::optional<platform::FileFailure> ResultFile::Close() {
  // Path and Size keep their values after closing.
  return file_.Close();
}

std::optional<platform::FileFailure> ResultFile::WriteAll(const std::string& bytes) {
  if (auto err = file_.Append(bytes)) {
    // Keep every line in the file complete.
    file_.TruncateTo(size_);
    return err;
  }
  // Callers pass only whole lines, so size_ stays at a line end. If an 80-byte row fails at size_
  // 1000, size_ remains 1000 and the next row is appended from there.
  size_ += static_cast<long long>(bytes.size());
  return std::nullopt;
}

}  // namespace korvel
