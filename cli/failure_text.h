// The engine's failures in the command line's English words (UTF-8).
#pragma once

#include <string>

#include "common/download.h"
#include "harvest/page_failure.h"
#include "harvest/run_host.h"
#include "platform/file_failure.h"

namespace korvel::cli {

// "connection refused", "connection reset", "time-out", "the proxy HOST:PORT could not be reached", ...
std::string DownloadFailureText(const DownloadFailure& failure);
// "HTTP 503", "not a detail page", "cut short: 5 entries where 20 were due", or the download's failure.
std::string PageFailureText(const PageFailure& failure);
// "detail pages", for what a changed layout moved.
std::string PageKindsText(PageKind kind);
// A download that failed or answered with an error status (status 0: it failed).
std::string FetchFailureText(const DownloadFailure& failure, long http_status);
// "cannot write PATH: No space left on device", "another run is writing PATH", ...
std::string FileFailureText(const platform::FileFailure& failure);
// "--page-cap": the flag that asks for a run option.
const char* RunOptionFlag(RunOption option);
// Why the interrupted run cannot go on: "OUT.csv holds rows past the journal's last row: ...".
std::string ResumeRefusalText(const ResumeRefusal& refusal);
// "there is no run to continue in PATH", "cannot resume: ...", the exception's text.
std::string RunFailureText(const RunFailure& failure);

}  // namespace korvel::cli
