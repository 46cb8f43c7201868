// The window's questions about an interrupted run, all answered by ProbeResume.
#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <string>

#include "harvest/resume_probe.h"

namespace korvel::app {

// What the interrupted run of csv_path is, asked of the site the next run
// would read; with a selection key, only the run of that very selection goes on.
korvel::ResumeAnswer ProbeInterruptedRun(const std::filesystem::path& csv_path,
                                         const std::optional<std::string>& selection_key, const std::string& site_root);

// Why an interrupted run cannot go on in its file, when that is worth saying:
// not for another selection's run, nor for a journal that holds nothing to go
// on with; empty otherwise.
QString RefusalWorthSaying(const korvel::ResumeAnswer& answer);

}  // namespace korvel::app
