// What a harvest run needs from the program that hosts it (the window or the
// command line). The worker calls its host directly, on the worker's thread;
// a host that must touch its own thread's objects hands the call over itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "refdb/readers.h"

namespace korvel {

// How a run ended; the engine decides, each front end says it in its own words.
enum class RunOutcome {
  Completed,     // rows were written
  NothingFound,  // the run went through and found nothing
  Cancelled,     // a stop request ended it
  FailedPages,   // pages failed for good and no row was written
  FileError,     // the result file or its journal could not be created or written
  Unreachable,   // the site could not be reached
  Failed,        // any other error inside the run
};

// What the worker tells its host at the end of a run.
struct RunReport {
  RunOutcome outcome = RunOutcome::NothingFound;
  std::optional<std::string> file_error;  // the result file could not be created or written
  std::optional<std::string> run_error;   // any other error inside the run
  int rows_written = 0;
  int requests = 0;
  int failed_pages = 0;
  int skipped_known = 0;  // businesses of earlier result files passed over
  std::optional<std::string> workbook_error;  // NAME.xlsx was asked for and could not be written (cp932)
  std::vector<std::string> failed_addresses;  // the pages that failed for good, each once, first failure first
  std::string first_failure_reason;  // why failed_addresses.front() failed ("HTTP 500", the transport error)
  std::string last_failure_reason;   // why the last failed page failed; for Unreachable, the site's failure
  // Entries the listings of the pairs read to their end named (an approximate
  // count gives the entries actually found), and entries the listing pages
  // read handed on; fewer reached than listed when only first pages were read.
  int entries_listed = 0;
  int entries_reached = 0;
  bool stopped = false;  // ended by a stop request
};

class RunHost {
 public:
  virtual ~RunHost() = default;

  // The municipalities to visit, read once when the run begins.
  virtual std::vector<WorkItem> BuildWorkList() = 0;
  virtual void ResetProgress(int progress_max) = 0;
  virtual void StepProgress() = 0;
  virtual void ShowListingStatus(const std::string& status_line) = 0;  // cp932
  // A failed page is about to be tried again (try_number 2 or 3), after a wait.
  virtual void ShowRetryStatus(int try_number) { (void)try_number; }
  // The run's last call; the host may join the worker once it has returned.
  virtual void NotifyRunEnd(const RunReport& report) = 0;
};

}  // namespace korvel
