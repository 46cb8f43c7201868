// What a harvest run needs from the program that hosts it (the window or the
// command line). The five calls run on the host's thread while the worker waits.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvel {

// One node of the category tree, by absolute index (cp932 texts).
struct CategoryNode {
  int level = 0;            // 0 genre, 1 kind of business
  std::string parent_text;  // the genre's text for a kind; empty for a genre
  std::string text;
  std::string code;         // CatCode
};

// Run outcome codes.
enum RunOutcomeCode : int {
  kCompleted = 0,
  kNothingFound = 1,
  kCancelled = 2,
  kCloseRequested = 5,
  kClosing = 6,
  kSiteUnreachable = 9,
};

// What the worker tells its host at the end of a run (read inside NotifyRunEnd).
struct RunReport {
  int found_marker = 0;  // 0 nothing written, 1 a row written, 9 site unreachable
  std::optional<std::string> file_error;  // the result file could not be created or written
  std::optional<std::string> run_error;   // any other error inside the run
  int rows_written = 0;
  int requests = 0;
  int failed_pages = 0;
  int skipped_known = 0;  // businesses of earlier result files passed over
  std::optional<std::string> workbook_error;  // NAME.xlsx was asked for and could not be written (cp932)
  std::vector<std::string> failed_addresses;  // the pages that failed for good
  bool stopped = false;  // ended by a stop request
};

class RunHost {
 public:
  virtual ~RunHost() = default;

  // Runs call on the host's thread and returns once it has returned.
  virtual void RunOnHostThread(const std::function<void()>& call) = 0;

  // The work list: "CityID,<prefecture name><municipality name>" per municipality.
  virtual std::vector<std::string> BuildWorkList() = 0;
  virtual void ResetProgress(int progress_max) = 0;
  virtual void StepProgress() = 0;
  virtual void ShowListingStatus(const std::string& status_line) = 0;  // cp932
  // A failed page is about to be tried again (try_number 2 or 3), after a wait.
  virtual void ShowRetryStatus(int try_number) { (void)try_number; }
  virtual void NotifyRunEnd(const RunReport& report) = 0;
};

}  // namespace korvel
