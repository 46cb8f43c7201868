// What a harvest run needs from the program that hosts it (the window or the
// command line). The worker calls its host directly, on the worker's thread;
// a host that must touch its own thread's objects hands the call over itself.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harvest/status_line.h"
#include "harvest/page_failure.h"
#include "harvest/resume_refusal.h"
#include "platform/file_failure.h"
#include "refdb/readers.h"

namespace korvel {

// How a run ended; the engine decides, each front end says it in its own words.
enum class RunOutcome {
  Completed,     // rows were written and every page was read
  NothingFound,  // the run went through and found nothing
  Cancelled,     // a stop request ended it
  FailedPages,   // pages failed for good and no row was written
  Incomplete,    // rows were written but pages failed for good: the journal is kept for a resume
  FileError,     // the result file or its journal could not be created or written
  Unreachable,   // the site could not be reached
  Failed,        // any other error inside the run
};

// Why the site counted as unreachable.
enum class UnreachableReason {
  NoAnswer,         // no answer, or only errors, from the site
  PagesNotKnown,    // it answered with pages that are none of its known kinds: maintenance, a block, a changed layout
  LayoutChanged,    // pages of one kind kept failing their contract while the site answered whole (last_failure says which part)
  ProxyFailed,      // the proxy could not be reached or wanted credentials
};

// A page that failed for good, with the pair it belongs to.
struct FailedPage {
  std::string address;
  PageKind kind = PageKind::Detail;
  std::string pair_label;  // cp932: "<municipality> / <kind>"
  PageFailure failure;     // why: an error status, a transport failure, not a page of its kind
};

// What became of the entries the listings named, per pair and summed over a
// run's pairs: each entry is a row, a failed detail page, left out by an option
// (known, duplicate, repeated link), on a listing page not read (after the
// first without --all-pages, past the page cap) or removed since it was listed.
// An entry behind a failed listing page is none of these: listed is then more
// than the parts.
struct EntryTally {
  long long listed = 0;    // the pair's count, or the entries its pages showed when more
  long long rows = 0;      // rows of the file, those written before a resume included
  long long failed = 0;    // detail pages failed for good
  long long left_out = 0;  // left out by an option
  long long unread = 0;    // on listing pages not read
  long long removed = 0;   // detail pages answering 404 or 410
  // Named by a count higher than a listing read whole to its end holds: the
  // site's count lags behind its listing.
  long long stale = 0;

  long long Accounted() const { return rows + failed + left_out + unread + removed + stale; }
  long long NotReached() const { return listed > Accounted() ? listed - Accounted() : 0; }
  EntryTally& operator+=(const EntryTally& other) {
    listed += other.listed;
    rows += other.rows;
    failed += other.failed;
    left_out += other.left_out;
    unread += other.unread;
    removed += other.removed;
    stale += other.stale;
    return *this;
  }
};

// Why the run is waiting longer than its pause.
enum class WaitReason {
  Retry,       // a failed page is tried again after a back-off
  RetryAfter,  // the site asked for a wait (HTTP 429/503 with Retry-After)
  SiteAway,    // the site stopped answering; the run waits for it to come back
};

// A wait in progress, reported about once a second while it lasts.
struct WaitNotice {
  WaitReason reason = WaitReason::Retry;
  int seconds_left = 0;
  int seconds_waited = 0;  // since the wait (for SiteAway: the outage) began
  int try_number = 0;      // Retry: the try about to be made (2 or 3)
};

// How far a run is, in requests to the site: those this session made, and an
// estimate of those left (none until a category page gave a count), which is
// settled once every kind of the run has a count.
struct WorkLeftNotice {
  long long requests_done = 0;
  std::optional<long long> requests_left;
  bool every_kind_counted = false;
};

// Why a run ended on an error of its own, neither its files nor the site.
enum class RunFailureKind {
  NoRunToContinue,  // --resume with a journal that records no started run (path: the journal)
  ResumeRefused,    // the journal does not fit the result file or the command (path: the journal; refusal says how)
  EarlierFileUnreadable,  // an earlier result file to pass over could not be read (detail says why)
  Internal,         // anything else (detail: the exception's own text)
};

struct RunFailure {
  RunFailureKind kind = RunFailureKind::Internal;
  std::filesystem::path path;
  std::string detail;  // an English diagnostic, UTF-8, shown under the front end's own words
  std::optional<ResumeRefusal> refusal;  // ResumeRefused: why, worded by each front end
};

// What the worker tells its host at the end of a run.
struct RunReport {
  RunOutcome outcome = RunOutcome::NothingFound;
  std::optional<platform::FileFailure> file_error;  // the result file or its journal could not be created or written
  std::optional<RunFailure> run_error;               // any other error inside the run
  int rows_written = 0;  // in this session
  int rows_in_file = 0;  // in the result file, sessions before a resume included
  int requests = 0;
  int failed_pages = 0;
  int skipped_known = 0;  // businesses of earlier result files passed over
  // With a gone file: the rows written to it, the pairs that were not read to
  // their end, the earlier files' businesses that could not be judged (a pair
  // they may be listed under was not read to its end or is outside the run;
  // none of them counts as gone), and why it could not be written.
  bool gone_asked = false;
  int gone_rows = 0;
  int pairs_not_judged = 0;
  int businesses_not_judged = 0;
  std::optional<platform::FileFailure> gone_error;
  // NAME.xlsx, NAME.kml: asked for and could not be written (Read: the result
  // file could not be read back; Write: the copy could not be written).
  std::optional<platform::FileFailure> workbook_error;
  int workbook_cells_cut = 0;  // values longer than a workbook cell holds, cut at a character boundary
  std::optional<platform::FileFailure> map_error;
  int map_rows_unplaced = 0;  // rows without a position, not on the map
  std::optional<PageFailure> last_failure;  // why the last failed page failed; for Unreachable, the site's failure
  std::string unreachable_address;   // Unreachable: the page that could not be fetched (not a failed page)
  // What became of the entries the listings of this session's pairs named.
  EntryTally entries;
  // The listing pages the run asked for: every one up to page_cap per pair,
  // or only the first; what it left unread is entries.unread.
  bool all_pages = false;
  int page_cap = 0;
  bool site_answered = false;        // a page of the site came during the run
  UnreachableReason unreachable_reason = UnreachableReason::NoAnswer;
  std::vector<FailedPage> failed_page_list;  // each failed page once, first failure first
  // Detail pages that answered 404 or 410: businesses removed since they were
  // listed; each once, failing with HTTP 404 or 410.
  std::vector<FailedPage> removed_page_list;
  int damaged_values = 0;        // values whose bytes were not valid text, kept as far as readable
  std::vector<std::string> damaged_addresses;  // the detail pages they came from
  int repeated_links_skipped = 0;  // detail links a listing named again within one pair
  int listing_loops_stopped = 0;   // listing walks that led back to a page already read
  int open_pairs = 0;            // pairs not read to their end (a resume fetches them)
  int seconds_waited_for_site = 0;  // time spent waiting out outages
  double seconds_taken = 0;
  bool stopped = false;  // ended by a stop request
  // What the run leaves beside its file: why --resume would refuse the
  // journal it kept (another program changed the result file), or
  // why a finished run's journal could not be removed. Another program
  // changed, replaced or deleted the result file: how many rows it holds is
  // not known.
  std::optional<ResumeRefusal> resume_refusal;
  std::optional<platform::FileFailure> journal_removal_error;
  bool file_changed_elsewhere = false;
};

class RunHost {
 public:
  virtual ~RunHost() = default;

  // The municipalities to visit, read once when the run begins.
  virtual std::vector<WorkItem> BuildWorkList() = 0;
  virtual void ResetProgress(int progress_max) = 0;
  virtual void StepProgress() = 0;
  virtual void ShowListingStatus(const ListingStatus& status) = 0;
  // A row was written; rows_in_file counts the sessions before a resume too.
  virtual void ShowRowsWritten(int rows_in_file) { (void)rows_in_file; }
  // A wait longer than the pause is in progress (called about once a second).
  virtual void ShowWait(const WaitNotice& wait) { (void)wait; }
  // After every request to the site.
  virtual void ShowWorkLeft(const WorkLeftNotice& notice) { (void)notice; }
  // The run's last call; the host may join the worker once it has returned.
  virtual void NotifyRunEnd(const RunReport& report) = 0;
};

}  // namespace korvel
