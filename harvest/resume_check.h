// Whether an interrupted run can go on in its result file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "harvest/journal_records.h"

namespace korvel {

// Why the run of journal cannot go on in result_file for a command reading
// site_root; nothing when it can. Looks at the file's header, that the
// recorded size ends a row whose address is the last one recorded, the rows'
// number, what lies past the recorded size (at most the one row a crash
// could leave unrecorded) and the site. Reads the file only.
std::optional<std::string> CheckResume(const JournalState& journal, const std::filesystem::path& result_file,
                                       const std::string& site_root);

}  // namespace korvel
