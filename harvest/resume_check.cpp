/*
 * Compares a journal's record of an interrupted run with the site now asked for and the result
 * file on disk, and returns a text for the first mismatch, or nothing when the run may go on. The
 * file is checked from its header through the recorded size and the rows to the bytes past that
 * size, and the later steps count on the earlier ones having passed.
 */
#include "harvest/resume_check.h"

#include <string_view>

#include "common/file_bytes.h"
#include "harvest/result_file.h"
#include "platform/path_text.h"

namespace korvel {

std::optional<std::string> CheckResume(const JournalState& journal, const std::filesystem::path& result_file,
                                       const std::string& site_root) {
  const std::string name = platform::PathToUtf8(result_file);
  if (!journal.Resumable()) return "the journal of " + name + " records no started run";
  if (journal.site_root != site_root)
    return "the interrupted run read the site " + journal.site_root + ", this one would read " +
           site_root;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(result_file, ec)) return "the result file " + name + " is missing";
  const std::string bytes = ReadFileBytes(result_file);
  const bool utf8 = journal.options.encoding == CsvEncoding::Utf8;
  const std::string header = ResultFile::HeaderBytes(journal.options.encoding);
  // A file shorter than the header, even an empty one, simply compares unequal here.
  if (bytes.compare(0, header.size(), header) != 0)
    return name + " does not begin with the " + (utf8 ? "UTF-8" : "cp932") + " header the journal's run wrote";
  const long long size = journal.result_size;
  // Keeps size from falling below the header's length, so the subtraction that forms rows cannot
  // wrap around.
  if (journal.header_size != static_cast<long long>(header.size()) || size < journal.header_size)
    return "the journal of " + name + " does not record where its header ends";
  if (static_cast<long long>(bytes.size()) < size)
    return name + " is shorter (" + std::to_string(bytes.size()) + " bytes) than the journal records (" +
           std::to_string(size) + " bytes)";
  const std::string_view rows(bytes.data() + header.size(), static_cast<size_t>(size) - header.size());
  // Bytes after the last line end would escape both the count and the row loop below, so they are
  // refused here. A run stopped before its first row has empty rows and passes.
  if (!rows.empty() && !rows.ends_with("\r\n"))
    return "the journal's size of " + name + " (" + std::to_string(size) + " bytes) is not the end of a row";
  size_t line_ends = 0;
  for (size_t p = 0; (p = rows.find("\r\n", p)) != std::string_view::npos; p += 2) ++line_ends;
  if (line_ends != journal.all_rows.size())
    return name + " holds " + std::to_string(line_ends) + " rows where the journal records " +
           std::to_string(journal.all_rows.size());
  // Every row ends with the page address the journal records for it, quoted as
  // the file writes it: a resume passes over rows by these addresses.
  size_t row_start = 0;
  for (size_t i = 0; i < journal.all_rows.size(); ++i) {
    // The counts matched, so this find succeeds for each recorded row. With rows of 10 and 20
    // bytes, line ends included, row_end is 10 and then 30.
    const size_t row_end = rows.find("\r\n", row_start) + 2;
    if (!rows.substr(row_start, row_end - row_start).ends_with(ResultFile::FormatRowEnd(journal.all_rows[i], journal.options.encoding)))
      return "row " + std::to_string(i + 1) + " of " + name + " is not the row the journal records";
    row_start = row_end;
  }
  const std::string_view tail = std::string_view(bytes).substr(static_cast<size_t>(size));
  const size_t first_end = tail.find("\r\n");
  if (first_end != std::string_view::npos && first_end + 2 != tail.size())
    return name + " holds rows past the journal's last row: it was changed after the run stopped";
  return std::nullopt;
}

}  // namespace korvel
