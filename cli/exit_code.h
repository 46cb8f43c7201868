// The exit codes of korvel-cli, one table for every command: each way a
// command can end has its code here and nowhere else.
#pragma once

#include <string>

namespace korvel::cli {

enum class ExitCode : int {
  Done = 0,
  // harvest, detail, listing: no row was written; refresh: the table was left as it was.
  NothingWritten = 1,
  // An option, the environment or the reference database; nothing was written.
  Usage = 2,
  // harvest: the site could not be reached; counts: a category page could not be read.
  SiteUnreachable = 3,
  // A file could not be written (the result file, its journal, --out, --failed) or read.
  FileProblem = 4,
  // harvest: pages failed for good and no row was written.
  PagesFailed = 5,
  // harvest: rows written but pages failed for good; --resume fetches what is missing.
  Incomplete = 6,
  // An error nobody foresaw (out of memory, for one).
  Unexpected = 70,
  // Ctrl-C or SIGTERM; what was written stays whole.
  Interrupted = 130,
};

// Says "korvel-cli COMMAND: reason" on standard error and gives back code.
ExitCode Fail(const std::string& command, ExitCode code, const std::string& reason);

}  // namespace korvel::cli
