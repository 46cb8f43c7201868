// One line per request: path, status, user agent, answer time in microseconds,
// the fault produced ("-" for none) and the time the request arrived (seconds
// since 1970 with microseconds, so the gaps between requests can be read),
// separated by tabs.
#pragma once

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace korvel::demo {

class RequestLog {
 public:
  RequestLog() = default;
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  bool Open(const std::filesystem::path& file, std::string* error);  // appends
  bool enabled() const { return file_ != nullptr; }
  void Write(std::string_view path, int status, std::string_view user_agent, long long micros,
             std::string_view fault);

 private:
  std::mutex mutex_;
  std::FILE* file_ = nullptr;
};

}  // namespace korvel::demo
