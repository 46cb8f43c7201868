#include "cli/exit_code.h"

#include <iostream>

namespace korvel::cli {

ExitCode ExitCodeFor(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Completed: return ExitCode::Done;
    case RunOutcome::NothingFound: return ExitCode::NothingWritten;
    case RunOutcome::FailedPages: return ExitCode::PagesFailed;
    case RunOutcome::Incomplete: return ExitCode::Incomplete;
    case RunOutcome::Unreachable: return ExitCode::SiteUnreachable;
    case RunOutcome::Cancelled: return ExitCode::Interrupted;
    case RunOutcome::FileError: return ExitCode::FileProblem;
    case RunOutcome::Failed: return ExitCode::FileProblem;
  }
  return ExitCode::FileProblem;
}

ExitCode Fail(const std::string& command, ExitCode code, const std::string& reason) {
  std::cerr << "korvel-cli " << command << ": " << reason << "\n";
  return code;
}

}  // namespace korvel::cli
