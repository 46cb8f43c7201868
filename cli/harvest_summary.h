// What korvel-cli harvest tells at the end of a run: the summary on standard
// output, what went wrong on standard error, the --failed list, and the exit
// code that says how the run ended.
#pragma once

#include <filesystem>
#include <string>

#include "cli/exit_code.h"
#include "common/connection_settings.h"
#include "harvest/run_host.h"

namespace korvel::cli {

// What the summary needs beyond the run's report: how the run was asked for.
struct HarvestEnd {
  std::string out;                     // the result file as given (UTF-8)
  std::string failed;                  // --failed, empty when not given
  std::filesystem::path journal_path;  // the result file's journal
  bool resume = false;
  bool skip_known_given = false;
  double seconds = 0;
  Connection connection;
};

// Prints the end of the run and returns the exit code for it.
ExitCode ReportHarvestEnd(const RunReport& r, const HarvestEnd& end);

}  // namespace korvel::cli
