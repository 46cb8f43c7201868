// The host of a harvest run in the engine's tests: it serves the worker's calls on
// the worker's thread and records them; read what it holds once the worker has been joined.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/encoding.h"
#include "harvest/run_host.h"

namespace korvel::testing {

class RecordingHost : public RunHost {
 public:
  explicit RecordingHost(std::vector<WorkItem> work_list) : work_list_(std::move(work_list)) {}
  // Work-list entries as "code,label".
  explicit RecordingHost(std::initializer_list<const char*> work_list) {
    for (const char* entry : work_list) {
      const std::string text = entry;
      const std::size_t comma = text.find(',');
      work_list_.push_back({text.substr(0, comma), text.substr(comma + 1)});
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
  void ShowListingStatus(const ListingStatus& status) override {
    calls.push_back("Status " + FormatListingStatus(status));
  }
  void NotifyRunEnd(const RunReport& r) override {
    calls.push_back("NotifyRunEnd");
    report = r;
    ++ends;
  }

  std::vector<std::string> calls;  // UTF-8
  RunReport report;                // the last end's
  int ends = 0;
  std::function<void()> on_step;   // runs on the worker's thread at each step

 private:
  std::vector<WorkItem> work_list_;
};

}  // namespace korvel::testing
