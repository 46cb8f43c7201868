// Whether the interrupted run of a result file can go on: the one answer the
// window, the command line and the worker all take.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harvest/journal_records.h"
#include "harvest/resume_refusal.h"
#include "harvest/run_option_list.h"

namespace korvel {

struct ResumeRequest {
  std::filesystem::path result_file;
  std::filesystem::path journal;
  std::string site_root;  // the site this command would read
  RunOptions options;     // the options asked for ...
  std::vector<RunOption> options_given;  // ... of which only these must be the journal's
  // The window's selection (SelectionKey): another selection's run is not this one's.
  std::optional<std::string> selection_key;
  // Whether another run holding the file is looked for; the worker, holding it itself, does not.
  bool check_lock = true;
};

enum class ResumeAnswerKind {
  None,       // no journal: nothing to go on with
  Resumable,  // journal holds the state to go on from
  Refused,    // refusal says why
  Held,       // another run is writing the file
};

struct ResumeAnswer {
  ResumeAnswerKind kind = ResumeAnswerKind::None;
  std::optional<JournalState> journal;   // Resumable
  std::optional<ResumeRefusal> refusal;  // Refused
};

// Reads the journal and the result file only. The file is checked as a
// resume relies on it: its header, that the recorded size ends a row whose
// address is the last one recorded, the rows' number, and what lies past the
// recorded size (at most the one row a crash could leave unrecorded).
ResumeAnswer ProbeResume(const ResumeRequest& request);

// The file checks alone, for a journal already read.
std::optional<ResumeRefusal> CheckResultFile(const JournalState& journal, const std::filesystem::path& result_file);

}  // namespace korvel
