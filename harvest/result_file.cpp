#include "harvest/result_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/encoding.h"

namespace korvel {

namespace {

std::string ErrorText(const std::string& what, const std::filesystem::path& path, int err) {
  return what + " " + path.string() + ": " + std::strerror(err);
}

// Quotes a value; a double quote inside is doubled so readers get the value back.
void AppendQuoted(std::string& out, const std::string& value) {
  out += '"';
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += "\",";
}

}  // namespace

ResultFile::~ResultFile() {
  if (fd_ >= 0) ::close(fd_);
}

const std::string& ResultFile::HeaderLine() {
  static const std::string header = Utf8ToCp932(
      "\"名称\",\"名称かな\",\"業種\",\"郵便番号\",\"住所\",\"電話番号\",\"最寄駅\",\"距離\","
      "\"標高\",\"緯度（世界測地系）\",\"経度（世界測地系）\",\"マップコード\",\"ページURL\"");
  return header;
}

std::string ResultFile::FormatRow(const ResultRow& values, CsvEncoding encoding) {
  std::string row;
  for (const auto& v : values) AppendQuoted(row, encoding == CsvEncoding::Utf8 ? Cp932ToUtf8Lossless(v) : v);
  row += "\r\n";
  return row;
}

std::optional<std::string> ResultFile::Open(const std::filesystem::path& path, CsvEncoding encoding) {
  if (fd_ >= 0) ::close(fd_);
  path_ = path;
  size_ = 0;
  encoding_ = encoding;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return ErrorText("cannot create", path, errno);
  const std::string header =
      encoding == CsvEncoding::Utf8 ? "\xEF\xBB\xBF" + Cp932ToUtf8(HeaderLine()) : HeaderLine();
  if (auto err = WriteAll(header + "\r\n")) {
    ::close(fd_);
    fd_ = -1;
    return err;
  }
  return std::nullopt;
}

std::optional<std::string> ResultFile::OpenToContinue(const std::filesystem::path& path, long long size,
                                                      CsvEncoding encoding) {
  if (fd_ >= 0) ::close(fd_);
  path_ = path;
  encoding_ = encoding;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd_ < 0) return ErrorText("cannot open", path, errno);
  struct stat st {};
  std::optional<std::string> error;
  if (::fstat(fd_, &st) != 0) {
    error = ErrorText("cannot read", path, errno);
  } else if (st.st_size < size) {
    error = "the result file " + path.string() + " is shorter than its journal says";
  } else if (::ftruncate(fd_, size) != 0 || ::lseek(fd_, size, SEEK_SET) < 0) {
    error = ErrorText("cannot continue", path, errno);
  }
  if (error) {
    ::close(fd_);
    fd_ = -1;
    return error;
  }
  size_ = size;
  return std::nullopt;
}

std::optional<std::string> ResultFile::AppendRow(const ResultRow& values) {
  if (fd_ < 0) return "the result file is not open";
  return WriteAll(FormatRow(values, encoding_));
}

std::optional<std::string> ResultFile::Close() {
  if (fd_ < 0) return std::nullopt;
  const int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0) return ErrorText("cannot close", path_, errno);
  return std::nullopt;
}

std::optional<std::string> ResultFile::WriteAll(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      // Keep every line in the file complete.
      if (done > 0 && ::ftruncate(fd_, size_) == 0) ::lseek(fd_, size_, SEEK_SET);
      return ErrorText("cannot write", path_, err);
    }
    done += static_cast<size_t>(n);
  }
  size_ += static_cast<long long>(bytes.size());
  return std::nullopt;
}

}  // namespace korvel
