/*
 * Appends one tab-separated line per request to a file opened by Open and closed by the
 * destructor. Until Open succeeds, Write does nothing, so callers need not test for a log first.
 */
#include "demo/request_log.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/path_text.h"
#include "platform/stdio_file.h"

namespace korvel::demo {

namespace {

// Tabs and line ends inside a field would break the one-line-per-request form.
std::string Field(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  // An empty field becomes "-" so that no column is blank; "a\tb" becomes "a b".
  return out.empty() ? "-" : out;
}

}  // namespace

RequestLog::~RequestLog() {
  if (file_) std::fclose(file_);
}

bool RequestLog::Open(const std::filesystem::path& file, std::string* error) {
  file_ = platform::OpenStdioFile(file, "a");
  if (!file_ && error) *error = "cannot open log file " + platform::PathToUtf8(file) + ": " + std::strerror(errno);
  return file_ != nullptr;
}

void RequestLog::Write(std::string_view path, int status, std::string_view user_agent, long long micros,
                       std::string_view fault) {
  if (!file_) return;
  using namespace std::chrono;
  // Write runs after the answer is done, so the arrival time is now less the time taken.
  const long long arrived_us =
      duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() - micros;
  char arrived[32];
  // Zero-padding keeps the fraction a true decimal: 5000042 µs gives "5.000042", not "5.42".
  std::snprintf(arrived, sizeof arrived, "%lld.%06lld", arrived_us / 1000000, arrived_us % 1000000);
  const std::string line = Field(path) + '\t' + std::to_string(status) + '\t' + Field(user_agent) + '\t' +
                           std::to_string(micros) + '\t' + Field(fault) + '\t' + arrived + '\n';
  // Held over both calls so that lines from different threads cannot mix; the text is built
  // beforehand to keep the wait short.
  std::lock_guard lock(mutex_);
  std::fputs(line.c_str(), file_);
  std::fflush(file_);  // readers look at the file while the server runs
}

}  // namespace korvel::demo
