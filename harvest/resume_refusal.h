// Why an interrupted run cannot go on in its result file: a typed value each
// front end words in its own language.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "harvest/run_option_list.h"

namespace korvel {

enum class ResumeRefusalKind {
  NoStartedRun,       // the journal was cut off before it held its work list
  UnreadableJournal,  // something is there under the journal's name, but no journal
  OtherSelection,     // the journal's run read other areas, kinds or options than the ones chosen
  OtherSite,          // the run read another site (site_root: the journal's)
  OptionDiffers,      // a run option asked for is not the journal's (option)
  FileMissing,        // the result file is not there
  OtherFile,          // the file does not begin with the header the journal's run wrote: another file's journal
  FileShorter,        // the file is shorter (count) than the journal records (expected)
  FileChanged,        // its rows are not the ones the journal records, or rows follow them: changed since
};

struct ResumeRefusal {
  ResumeRefusal() = default;
  ResumeRefusal(ResumeRefusalKind kind_, std::filesystem::path file_) : kind(kind_), file(std::move(file_)) {}

  ResumeRefusalKind kind = ResumeRefusalKind::NoStartedRun;
  std::filesystem::path file;  // the result file, or for the journal's own faults the journal
  std::optional<RunOption> option;
  std::string site_root;       // OtherSite: the site the interrupted run read ...
  std::string asked_site_root; // ... and the one this command would read
  long long count = 0;         // FileShorter: the file's bytes
  long long expected = 0;      // FileShorter: the bytes the journal records
};

}  // namespace korvel
