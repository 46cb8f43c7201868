/*
 * Answers whether an interrupted run can go on, with a typed refusal instead of a text. The probe
 * looks at the lock, then the journal, then what the request asks for, and last at the result
 * file; the first obstacle decides the answer. The file checks can also be called alone with a
 * journal already read, and they compare header, size, rows and tail with what that journal
 * records.
 */
#include "harvest/resume_probe.h"

#include <string_view>
#include <system_error>

#include "common/file_bytes.h"
#include "harvest/result_file.h"
#include "platform/file_lock.h"

namespace korvel {
namespace {

ResumeAnswer Refused(ResumeRefusal refusal) { return {ResumeAnswerKind::Refused, std::nullopt, std::move(refusal)}; }

// Every row ends with the page address the journal records for it, quoted as
// the file writes it: a resume passes over rows by these addresses.
bool RowsAreTheJournals(const JournalState& journal, std::string_view rows) {
  size_t line_ends = 0;
  for (size_t p = 0; (p = rows.find("\r\n", p)) != std::string_view::npos; p += 2) ++line_ends;
  // Equal counts guarantee that each find in the loop below succeeds; a failed one would turn npos
  // + 2 into 1 and compare the wrong bytes.
  if (line_ends != journal.all_rows.size()) return false;
  size_t row_start = 0;
  for (const std::string& address : journal.all_rows) {
    const size_t row_end = rows.find("\r\n", row_start) + 2;
    if (!rows.substr(row_start, row_end - row_start).ends_with(ResultFile::FormatRowEnd(address, journal.options.encoding)))
      return false;
    row_start = row_end;
  }
  return true;
}

// The first run option asked for that is not the journal's.
std::optional<RunOption> DifferingOption(const ResumeRequest& request, const RunOptions& recorded) {
  // An option that was not given may differ from the journal's without a refusal. When several
  // given ones differ, the first in the request's order is reported.
  for (RunOption option : request.options_given)
    if (!SameRunOption(option, request.options, recorded)) return option;
  return std::nullopt;
}

}  // namespace

// Does not ask whether the journal is resumable or belongs to this site and selection: ProbeResume
// settles that before it calls this.
std::optional<ResumeRefusal> CheckResultFile(const JournalState& journal, const std::filesystem::path& result_file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(result_file, ec)) return ResumeRefusal{ResumeRefusalKind::FileMissing, result_file};
  const std::string bytes = ReadFileBytes(result_file);
  const std::string header = ResultFile::HeaderBytes(journal.options.encoding);
  const long long size = journal.result_size;
  // The size test belongs with the header test: a recorded size below the header's length would
  // make the length of rows wrap around.
  if (bytes.compare(0, header.size(), header) != 0 || journal.header_size != static_cast<long long>(header.size()) ||
      size < journal.header_size)
    return ResumeRefusal{ResumeRefusalKind::OtherFile, result_file};
  if (static_cast<long long>(bytes.size()) < size) {
    ResumeRefusal shorter{ResumeRefusalKind::FileShorter, result_file};
    shorter.count = static_cast<long long>(bytes.size());
    shorter.expected = size;
    return shorter;
  }
  const std::string_view rows(bytes.data() + header.size(), static_cast<size_t>(size) - header.size());
  const bool rows_whole = rows.empty() || rows.ends_with("\r\n");
  // Past the recorded size lies at most the one row a crash could leave unrecorded.
  const std::string_view tail = std::string_view(bytes).substr(static_cast<size_t>(size));
  const size_t first_end = tail.find("\r\n");
  // A tail of 30 bytes fits when its first line end is at 28, and so does one with no line end,
  // empty or cut off. A line end at 8 means more bytes follow a finished row.
  const bool tail_fits = first_end == std::string_view::npos || first_end + 2 == tail.size();
  // RowsAreTheJournals looks only at text up to the last line end, so rows_whole is what catches
  // stray bytes after it.
  if (!rows_whole || !RowsAreTheJournals(journal, rows) || !tail_fits)
    return ResumeRefusal{ResumeRefusalKind::FileChanged, result_file};
  return std::nullopt;
}

ResumeAnswer ProbeResume(const ResumeRequest& request) {
  // A run writing the file may be writing its journal too: neither is judged.
  if (request.check_lock && platform::FileLock::HeldElsewhere(request.result_file))
    return {ResumeAnswerKind::Held, std::nullopt, std::nullopt};
  std::error_code ec;
  // The link itself is looked at, not its target: a dangling link under the journal's name goes on
  // to ReadJournal instead of counting as no journal.
  if (!std::filesystem::exists(std::filesystem::symlink_status(request.journal, ec))) return {};
  std::optional<JournalState> journal = ReadJournal(request.journal);
  if (!journal) return Refused({ResumeRefusalKind::UnreadableJournal, request.journal});
  if (!journal->Resumable()) return Refused({ResumeRefusalKind::NoStartedRun, request.journal});
  // Without a selection key in the request the selection is not compared at all.
  if (request.selection_key && *request.selection_key != journal->selection_key)
    return Refused({ResumeRefusalKind::OtherSelection, request.journal});
  if (journal->site_root != request.site_root) {
    ResumeRefusal other{ResumeRefusalKind::OtherSite, request.journal};
    other.site_root = journal->site_root;
    other.asked_site_root = request.site_root;
    return Refused(std::move(other));
  }
  if (const auto option = DifferingOption(request, journal->options)) {
    ResumeRefusal differs{ResumeRefusalKind::OptionDiffers, request.journal};
    differs.option = option;
    return Refused(std::move(differs));
  }
  if (auto refusal = CheckResultFile(*journal, request.result_file)) return Refused(std::move(*refusal));
  // The journal is moved out only here, after the last check that reads it.
  return {ResumeAnswerKind::Resumable, std::move(journal), std::nullopt};
}

}  // namespace korvel
