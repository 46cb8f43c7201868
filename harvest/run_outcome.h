// How a command that reads the site ended, decided in one place: a harvest
// run and the commands that read one page, one listing or the counts end each
// failure alike.
#pragma once

#include "harvest/run_host.h"

namespace korvel {

struct RunContext;

// What an outcome is decided from, heaviest first.
struct OutcomeFacts {
  bool file_error = false;        // the result file or its journal could not be written
  bool run_error = false;         // any other error inside the run
  bool stopped = false;           // a stop request ended it
  bool site_unreachable = false;  // the site never answered, or stayed away past the wait
  int failed_pages = 0;           // pages that failed for good
  // Listed entries that are neither a row, a failed or removed page, left out
  // by an option nor on a listing page not asked for.
  long long entries_not_reached = 0;
  // Something was gained: rows written (the sessions before a resume
  // included), or for the counts a category page read.
  bool results = false;
};

RunOutcome DecideOutcome(const OutcomeFacts& facts);

// The facts a context holds once its scans are over; whether the command was
// stopped and gained results are the command's to say.
OutcomeFacts FactsOf(const RunContext& ctx, bool stopped, bool results);

}  // namespace korvel
