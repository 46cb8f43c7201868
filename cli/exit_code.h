// The exit codes of korvel-cli, one table for every command: each way a
// command can end has its code here and nowhere else.
#pragma once

#include <string>

#include "harvest/run_host.h"

namespace korvel::cli {

enum class ExitCode : int {
  Done = 0,
  // harvest, detail, listing: the site answered and no row was written; refresh: the table was left as it was.
  NothingWritten = 1,
  // An option, the environment or the reference database; nothing was written.
  Usage = 2,
  // harvest, detail, listing, counts: the site never answered, or stayed away past the wait.
  SiteUnreachable = 3,
  // A file could not be written (the result file, its journal, --out, --failed) or read.
  FileProblem = 4,
  // harvest, detail, listing, counts: pages failed for good and nothing was gained.
  PagesFailed = 5,
  // harvest, listing, counts: rows written (counts read) but pages failed for good.
  Incomplete = 6,
  // An error nobody foresaw (out of memory, for one).
  Unexpected = 70,
  // Ctrl-C or SIGTERM; what was written stays whole.
  Interrupted = 130,
};

// The code of each way a command that reads the site can end: one mapping
// for harvest, detail, listing and counts.
ExitCode ExitCodeFor(RunOutcome outcome);

// Says "korvel-cli COMMAND: reason" on standard error and gives back code.
ExitCode Fail(const std::string& command, ExitCode code, const std::string& reason);

}  // namespace korvel::cli
