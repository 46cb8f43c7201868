// korvel-cli harvest's end of a run (UTF-8 on both streams).
#include "cli/harvest_summary.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <utility>

#include "cli/failure_text.h"
#include "cli/site_options.h"
#include "platform/path_text.h"
#include "platform/stdio_file.h"

namespace korvel::cli {
namespace {

const char* PageKindName(PageKind kind) {
  switch (kind) {
    case PageKind::Category: return "category";
    case PageKind::Listing: return "listing";
    case PageKind::Detail: return "detail";
  }
  return "page";
}

// One page a line (address, kind, pair, reason, separated by tabs), so that
// the pages a run missed can be looked at; the pages whose values were damaged
// follow with the kind "damaged".
std::optional<std::string> WriteFailedPages(const std::string& path, const RunReport& r) {
  std::ostringstream out;
  for (const FailedPage& page : r.failed_page_list)
    out << page.address << '\t' << PageKindName(page.kind) << '\t' << page.pair_label << '\t'
        << PageFailureText(page.failure) << "\n";
  for (const FailedPage& page : r.removed_page_list)
    out << page.address << "\tremoved\t" << page.pair_label << '\t'
        << PageFailureText(page.failure) << "\n";
  for (const std::string& address : r.damaged_addresses)
    out << address << "\tdamaged\t\ttext not valid in the page's encoding, kept as far as readable\n";
  if (auto why = platform::WriteWholeFile(platform::PathFromUtf8(path), out.str()))
    return "cannot write the list of failed pages to " + path + ": " + *why;
  return std::nullopt;
}

// "3 (category 1, detail 2)": the failed pages by kind.
std::string FailedPagesByKind(const RunReport& r) {
  int by_kind[3] = {0, 0, 0};
  for (const FailedPage& page : r.failed_page_list) ++by_kind[static_cast<int>(page.kind)];
  std::string text = std::to_string(r.failed_pages);
  if (r.failed_page_list.empty()) return text;
  std::string parts;
  for (PageKind kind : {PageKind::Category, PageKind::Listing, PageKind::Detail}) {
    if (by_kind[static_cast<int>(kind)] == 0) continue;
    if (!parts.empty()) parts += ", ";
    parts += std::string(PageKindName(kind)) + " " + std::to_string(by_kind[static_cast<int>(kind)]);
  }
  return text + " (" + parts + ")";
}

// "listed: 46 (rows 40, failed 1, left out 2, on listing pages not read 3,
// removed 0)": what became of every entry the listings of the pairs read
// named; what a failed listing page hid follows as "not reached".
std::string EntryAccounting(const EntryTally& t, bool pairs_open) {
  std::string text = pairs_open ? "listed in the pairs read: " : "listed: ";
  text += std::to_string(t.listed) + " (rows " + std::to_string(t.rows) + ", failed " + std::to_string(t.failed) +
          ", left out " + std::to_string(t.left_out) + ", on listing pages not read " + std::to_string(t.unread) +
          ", removed " + std::to_string(t.removed);
  if (t.NotReached() > 0) text += "; not reached " + std::to_string(t.NotReached()) + ", behind failed listing pages";
  return text + ")";
}

// The listed entries on listing pages the run did not read, and the option
// that reads them; the window says the same count.
std::string UnreadNote(const RunReport& r) {
  const std::string counts = std::to_string(r.entries.unread) + " of " + std::to_string(r.entries.listed) + " listed";
  if (r.all_pages)
    return "\nnot fetched, past --page-cap " + std::to_string(r.page_cap) + " listing pages of a pair: " + counts +
           " (a higher --page-cap fetches them)";
  return "\nnot fetched, on later listing pages: " + counts + " (--all-pages fetches them)";
}

// The summary's word for how the run ended, and the exit code that says it.
std::pair<std::string, ExitCode> Outcome(const RunReport& r) {
  const ExitCode code = ExitCodeFor(r.outcome);
  switch (r.outcome) {
    case RunOutcome::Completed: return {"completed", code};
    case RunOutcome::NothingFound: return {"nothing found", code};
    case RunOutcome::FailedPages: return {"failed pages", code};
    case RunOutcome::Incomplete: return {"incomplete", code};
    case RunOutcome::Unreachable:
      if (r.unreachable_reason == UnreachableReason::PagesNotKnown)
        return {"the site's pages are not as Korvel knows them", code};
      if (r.unreachable_reason == UnreachableReason::LayoutChanged)
        return {"the site's layout changed", code};
      return {"site unreachable", code};
    case RunOutcome::Cancelled: return {"interrupted", code};
    case RunOutcome::FileError: return {"the result file could not be written", code};
    case RunOutcome::Failed: break;
  }
  return {"the run failed", code};
}

// The first page that failed for good and why, for standard error (UTF-8).
std::string FirstFailedPage(const RunReport& r) {
  const FailedPage& first = r.failed_page_list.front();
  return first.address + " (" + PageFailureText(first.failure) + ")";
}

// Why the site could not be reached: the proxy, no site set, or the site itself (UTF-8).
std::string UnreachableError(const RunReport& r, const Connection& connection) {
  const std::string waited =
      r.seconds_waited_for_site > 0
          ? ", after waiting " + std::to_string(r.seconds_waited_for_site / 60) + " min for it to come back"
          : "";
  const std::string why = r.last_failure ? PageFailureText(*r.last_failure) : "no answer";
  if (r.unreachable_reason == UnreachableReason::ProxyFailed)
    return why + ", so " + r.unreachable_address + " could not be read";
  if (r.unreachable_reason == UnreachableReason::LayoutChanged)
    return "the site's " + (r.last_failure ? PageKindsText(r.last_failure->expected) : std::string("pages")) +
           " are no longer as Korvel reads them (" + why + ") at " + r.unreachable_address +
           (r.site_answered ? "; the journal is kept, and --resume goes on once Korvel reads the site again" : "");
  if (r.unreachable_reason == UnreachableReason::PagesNotKnown)
    return "the site answers with pages that are not as Korvel knows them (maintenance, a block, or a changed "
           "layout) at " + r.unreachable_address + " (" + why + ")" + waited +
           (r.site_answered ? "; --resume goes on once its pages are back" : "");
  if (!r.site_answered && NoSiteSet(connection)) return NoSiteHelp();
  if (r.unreachable_address.empty()) return "the site could not be reached";
  return "the site could not be reached at " + r.unreachable_address + " (" + why + ")" + waited;
}

// What went wrong, for standard error, when the run ended on an error (UTF-8).
std::optional<std::string> OutcomeError(const RunReport& r, const Connection& connection) {
  switch (r.outcome) {
    case RunOutcome::FileError:
      return "the result file could not be written: " + (r.file_error ? FileFailureText(*r.file_error) : "");
    case RunOutcome::Failed:
      return "the run failed: " + (r.run_error ? RunFailureText(*r.run_error) : "");
    case RunOutcome::Unreachable:
      return UnreachableError(r, connection);
    case RunOutcome::Incomplete:
      if (r.failed_page_list.empty()) return std::nullopt;
      return std::to_string(r.failed_pages) + (r.failed_pages == 1 ? " page" : " pages") +
             " failed for good, so the file lacks what they list; the first: " + FirstFailedPage(r) +
             "; --resume fetches exactly what is missing";
    case RunOutcome::FailedPages:
      if (r.failed_page_list.empty()) return std::nullopt;
      return std::to_string(r.failed_pages) + (r.failed_pages == 1 ? " page" : " pages") +
             " failed for good and no row was written; the first: " + FirstFailedPage(r);
    default:
      return std::nullopt;
  }
}

// What the journal kept beside the file is good for: only one that still
// matches the file goes on with --resume.
std::string JournalNote(const RunReport& r) {
  if (r.journal_removal_error)
    return " is left over: the run has finished, but " + FileFailureText(*r.journal_removal_error) +
           "; remove it by hand";
  if (r.resume_refusal)
    return " cannot go on with --resume: " + ResumeRefusalText(*r.resume_refusal) +
           "; to start over, remove it (or give --force) or choose another --out";
  return " (go on with --resume)";
}


// What went wrong, on standard error, and the exit code it leaves.
ExitCode TellErrors(const RunReport& r, const HarvestEnd& end) {
  ExitCode code = Outcome(r).second;
  if (auto error = OutcomeError(r, end.connection)) std::cerr << "korvel-cli harvest: " << *error << "\n";
  if (r.workbook_cells_cut > 0)
    std::cerr << "korvel-cli harvest: " << r.workbook_cells_cut
              << " values were longer than a workbook cell holds and were cut at 32,767 characters there (the CSV "
                 "keeps them whole; korvel-cli export names each)\n";
  if (r.workbook_error) {
    std::cerr << "korvel-cli harvest: the workbook could not be written: " << FileFailureText(*r.workbook_error) << "\n";
    if (code == ExitCode::Done) code = ExitCode::FileProblem;
  }
  if (r.gone_error) {
    std::cerr << "korvel-cli harvest: the gone file could not be written: " << FileFailureText(*r.gone_error) << "\n";
    if (code == ExitCode::Done || code == ExitCode::NothingWritten) code = ExitCode::FileProblem;
  }
  if (!end.failed.empty()) {
    if (auto err = WriteFailedPages(end.failed, r)) {
      std::cerr << "korvel-cli harvest: " << *err << "\n";
      if (code == ExitCode::Done || code == ExitCode::NothingWritten || code == ExitCode::PagesFailed ||
          code == ExitCode::Incomplete)
        code = ExitCode::FileProblem;
    }
  }
  return code;
}

// The counts of the run, on standard output.
void PrintSummary(const RunReport& r, const HarvestEnd& end) {
  const std::string outcome = Outcome(r).first;
  char time_text[32];
  std::snprintf(time_text, sizeof time_text, "%.1f", end.seconds);
  std::cout << EntryAccounting(r.entries, r.open_pairs > 0);
  if (r.entries.unread > 0) std::cout << UnreadNote(r);
  std::cout << "\nrows: " << r.rows_written;
  // A resumed run's file holds the rows of the sessions before it too.
  if (r.file_changed_elsewhere)
    std::cout << "\nrows in the file: not known (another program changed it)";
  else if (end.resume || r.rows_in_file != r.rows_written)
    std::cout << "\nrows in the file: " << r.rows_in_file;
  if (end.skip_known_given || r.skipped_known > 0) std::cout << "\nskipped known: " << r.skipped_known;
  if (r.gone_asked && !r.gone_error) {
    std::cout << "\ngone: " << r.gone_rows << "\npairs not judged for gone: " << r.pairs_not_judged;
    if (r.pairs_not_judged > 0) std::cout << " (not read to their end; their businesses are never reported gone)";
    std::cout << "\nbusinesses not judged for gone: " << r.businesses_not_judged;
    if (r.businesses_not_judged > 0)
      std::cout << " (listed under a pair not read to its end or outside the run; never reported gone)";
  }
  // What a hostile or damaged site did, only when it happened.
  if (r.repeated_links_skipped > 0) std::cout << "\nrepeated links not fetched again: " << r.repeated_links_skipped;
  if (r.listing_loops_stopped > 0) std::cout << "\nlisting walks stopped at a page read before: " << r.listing_loops_stopped;
  if (!r.removed_page_list.empty()) std::cout << "\nremoved since listed: " << r.removed_page_list.size();
  if (r.entries.stale > 0)
    std::cout << "\nstale counts: " << r.entries.stale << " (entries counted past the end of listings read whole)";
  if (r.damaged_values > 0) std::cout << "\ndamaged values: " << r.damaged_values;
  std::cout << "\nrequests: " << r.requests << "\nfailed pages: " << FailedPagesByKind(r);
  if (r.seconds_waited_for_site > 0) std::cout << "\nwaited for the site: " << r.seconds_waited_for_site << " s";
  std::error_code ec;
  const bool journal_kept = std::filesystem::exists(end.journal_path, ec);
  if (r.open_pairs > 0 && journal_kept && !r.resume_refusal)
    std::cout << "\npairs left for --resume: " << r.open_pairs;
  else if (r.open_pairs > 0)
    std::cout << "\npairs not read to their end: " << r.open_pairs;
  // A run that never reached the site leaves no file to name.
  const bool nothing_left = r.outcome == RunOutcome::Unreachable && !r.site_answered && !end.resume &&
                            !std::filesystem::exists(platform::PathFromUtf8(end.out), ec);
  std::cout << "\ntime: " << time_text << " s\noutcome: " << outcome << "\nfile: "
            << (nothing_left ? "none (no page was read)" : end.out) << "\n";
  if (journal_kept) std::cout << "journal: " << platform::PathToUtf8(end.journal_path) << JournalNote(r) << "\n";
}

}  // namespace

ExitCode ReportHarvestEnd(const RunReport& r, const HarvestEnd& end) {
  const ExitCode code = TellErrors(r, end);
  PrintSummary(r, end);
  return code;
}

}  // namespace korvel::cli
