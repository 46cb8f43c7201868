// Helpers for the fault tests: a run to its end with the recording host,
// the selection of a small run against the demo site, and the check that a
// result file holds complete rows only.
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "harvest/worker.h"
#include "recording_host.h"

namespace korvel::testing {

// Two municipalities of Tokyo and two kinds of business the demo site lists.
inline RunInputs DemoRunInputs(const std::string& site_root, const std::filesystem::path& dir) {
  RunInputs in;
  in.csv_path = dir / "out.csv";
  in.site_root = site_root;
  in.pause_ms = 0;
  in.retry_base_ms = RetryBaseMs();  // the tests' short waits (test_environment.cpp)
  in.site_wait_base_ms = SiteWaitBaseMs();
  const std::string genre = "飲食";
  in.kinds = {{1, genre, "ラーメン", "ramen"},
             {1, genre, "寿司", "sushi"}};
  return in;
}

inline std::vector<WorkItem> DemoWorkList() {
  return {{"13101", "東京都千代田区"}, {"13102", "東京都中央区"}};
}

// Runs the worker to its end; during, when given, runs on a thread of its own
// with the worker while the host serves.
inline RunReport RunToEnd(RecordingHost& host, RunInputs in,
                          const std::function<void(HarvestWorker&)>& during = {}) {
  HarvestWorker worker(host, std::move(in));
  worker.Start();
  std::thread side;
  if (during) side = std::thread([&] { during(worker); });
  worker.WaitFor();
  if (side.joinable()) side.join();
  return host.report;
}

// The number of rows after the header when every line of bytes is a complete
// row of thirteen quoted values ending in CR LF; -1 otherwise.
inline int CompleteRows(const std::string& bytes) {
  int rows = -1;  // the header is not counted
  size_t i = 0;
  while (i < bytes.size()) {
    if (rows >= 0) {
      for (int value = 0; value < 13; ++value) {
        if (i >= bytes.size() || bytes[i] != '"') return -1;
        for (++i;; ++i) {
          if (i >= bytes.size()) return -1;
          if (bytes[i] != '"') continue;
          if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
            ++i;
            continue;
          }
          break;
        }
        if (++i >= bytes.size() || bytes[i] != ',') return -1;
        ++i;
      }
      if (bytes.compare(i, 2, "\r\n") != 0) return -1;
      i += 2;
    } else {
      const size_t end = bytes.find("\r\n", i);
      if (end == std::string::npos) return -1;
      i = end + 2;
    }
    ++rows;
  }
  return rows;
}

// The bytes of a result file with each test site's address (its port differs)
// written alike.
inline std::string SameRoot(const std::string& bytes) {
  static const std::regex root("http://127\\.0\\.0\\.1:[0-9]+/");
  return std::regex_replace(bytes, root, "ROOT/");
}

// The rows of a result file without its header, sorted: a resumed run may
// fill in the rows it missed after the others.
inline std::vector<std::string> SortedRows(const std::string& file_bytes) {
  const std::string bytes = SameRoot(file_bytes);
  std::vector<std::string> rows;
  size_t start = bytes.find("\r\n") + 2;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    rows.push_back(bytes.substr(start, end - start));
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace korvel::testing
