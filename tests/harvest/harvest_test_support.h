// Helpers for the harvest tests: a local directory site, a scratch folder and
// byte-level file access.
#pragma once

#include <httplib.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include "common/download.h"
#include "local_server.h"

namespace korvel::testing {

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A folder of its own for each test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    path_ = std::filesystem::temp_directory_path() / ("korvel-harvest-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A page's lines inside the HTML frame that every page of the site has.
inline std::string Framed(const std::string& lines) { return "<html>\n" + lines + "</html>\n"; }

// The heading that ends a category page's municipality list.
inline const std::string kListEnd = "<h2 class=\"x\">人気スポット</h2>\n";

// A whole detail page's lines: its heading, the position on the third line
// below it, an address and a map code.
inline std::string WholeDetailPage(const std::string& name) {
  return Framed("<h1>" + name + "</h1>\n<p></p>\n<div>\n<img src=\"/m/?marker=spot|139.7,35.6&amp;z=1\">\n" +
                "<th>住所</th>\n<td>町</td>\n<th>マップコード</th>\n<td>1 234 567*89</td>\n");
}

// A directory site on 127.0.0.1: fixed pages by path, 404 with an empty body
// for the rest, every request path recorded.
class TestSite {
 public:
  TestSite() {
    server_.routes().Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
    server_.Start();
  }

  std::string Root() const { return server_.Root(); }

  void SetPage(const std::string& path, const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    pages_[path] = body;
  }
  // Runs hook while the request for path is being answered.
  void OnRequest(const std::string& path, std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    hooks_[path] = std::move(hook);
  }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  void Serve(const httplib::Request& req, httplib::Response& res) {
    std::function<void()> hook;
    std::string body;
    bool found = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(req.path);
      if (auto h = hooks_.find(req.path); h != hooks_.end()) hook = h->second;
      if (auto p = pages_.find(req.path); p != pages_.end()) {
        body = p->second;
        found = true;
      }
    }
    if (hook) hook();
    res.status = found ? 200 : 404;
    res.set_content(body, "text/html; charset=utf-8");
  }

  std::mutex mutex_;
  std::map<std::string, std::string> pages_;
  std::map<std::string, std::function<void()>> hooks_;
  std::vector<std::string> requests_;
  LocalServer server_;  // last: stops before the state its handlers use
};

struct CommandResult {
  int exit_code = -1;
  std::string out;  // standard output
};

// Runs a shell command line and collects its standard output and exit code.
inline CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
  const int status = ::pclose(pipe);
#ifdef _WIN32
  result.exit_code = status;  // the program's own exit code
#else
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  return result;
}

// The lines of a text, cut at LF (the fixtures use LF only).
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

inline std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

}  // namespace korvel::testing
