// A recording host for harvest runs, and small directory-site pages.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/encoding.h"
#include "harvest/run_host.h"

namespace korvel {

// A host that records the worker's calls, made on the worker's thread; read
// them once the worker has been joined.
class RecordingHost : public RunHost {
 public:
  // Work-list entries are given as "code,label" in UTF-8 and handed over in cp932, as the engine holds text.
  explicit RecordingHost(const std::vector<std::string>& work_list) {
    for (const auto& entry : work_list) {
      const std::string cp932 = Utf8ToCp932(entry);
      const std::size_t comma = cp932.find(',');
      work_list_.push_back({cp932.substr(0, comma), cp932.substr(comma + 1)});
    }
  }
  std::vector<WorkItem> BuildWorkList() override {
    calls.push_back("BuildWorkList");
    return work_list_;
  }
  void ResetProgress(int progress_max) override { calls.push_back("ResetProgress " + std::to_string(progress_max)); }
  void StepProgress() override {
    calls.push_back("StepProgress");
    if (on_step) on_step();
  }
  void ShowListingStatus(const std::string& line) override { calls.push_back("Status " + Cp932ToUtf8(line)); }
  void NotifyRunEnd(const RunReport& r) override {
    calls.push_back("NotifyRunEnd");
    report = r;
    ++ends;
  }
  std::vector<std::string> calls;
  RunReport report;
  int ends = 0;
  std::function<void()> on_step;

 private:
  std::vector<WorkItem> work_list_;
};

// A detail page with only its name.
inline std::string DetailPage(const std::string& name) { return "<html>\n<h1>" + name + "</h1>\n</html>\n"; }

inline std::string CategoryPage(const std::string& cat, const std::vector<std::pair<std::string, int>>& counts) {
  std::string page = "<html>\n<body>\n<ul>\n";
  for (const auto& [city, n] : counts)
    page += "<li class=\"list-3\"><a href=\"/phonebook/" + cat + "/" + city + "/\">町</a>（" + std::to_string(n) +
            "）</li>\n";
  return page + "</ul>\n<h2 class=\"x\">人気スポット</h2>\n</body>\n</html>\n";
}

inline std::string ListingPage(const std::vector<std::string>& links) {
  std::string page = "<html>\n<table>\n";
  for (size_t i = 0; i < links.size(); ++i)
    page += "<tr>\n<td class=\"table-num-bg\">" + std::to_string(i + 1) + "</td>\n<td>\n<a href=\"/" + links[i] +
            "\">x</a></td></tr>\n";
  return page + "</table>\n<form action=\"/\">\n</html>\n";
}

}  // namespace korvel
