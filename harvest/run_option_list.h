// Which options belong to a run and which to the session that runs it. A
// run's options are recorded in its journal and stay the run's across
// resumes; a session's (how the result is delivered and paced) are chosen
// anew each time.
#pragma once

#include "harvest/run_options.h"

namespace korvel {

enum class RunOption { AllPages, PageCap, NoDuplicates, Encoding, CsvGuard, SkipKnown, GoneFile };

// Every option that belongs to a run. The session's are the rest of
// RunOptions: save_workbook, save_map, gone_beside_result, pace and
// wait_for_site_minutes.
inline constexpr RunOption kRunOptions[] = {RunOption::AllPages, RunOption::PageCap,   RunOption::NoDuplicates,
                                            RunOption::Encoding, RunOption::CsvGuard,  RunOption::SkipKnown,
                                            RunOption::GoneFile};

// Whether a and b agree on option; files are compared as absolute paths, as
// a journal records them.
bool SameRunOption(RunOption option, const RunOptions& a, const RunOptions& b);

// A resumed run's options: the run's own from its journal, the session's
// from this session.
RunOptions ResumedOptions(const RunOptions& run, const RunOptions& session);

}  // namespace korvel
