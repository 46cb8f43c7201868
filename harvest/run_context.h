// What one harvest run shares with its listing scan and detail extraction.
// The run owns it; a test or a command-line tool may fill one in by hand.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/build_settings.h"
#include "common/download.h"
#include "harvest/count_page_cache.h"
#include "harvest/known_businesses.h"
#include "harvest/result_file.h"
#include "harvest/run_host.h"
#include "harvest/run_options.h"

namespace korvel {

struct RunContext {
  ResultFile* result_file = nullptr;  // open for the whole run
  const std::atomic<bool>* stop = nullptr;  // the stop request, may be null

  std::unique_ptr<Downloader> downloader;  // one HTTP client for the run, made by the first download
  DownloadLimits download_limits;          // of each page
  ProxyChoice proxy;                       // how the run connects
  std::string site_root;                   // ends with "/"
  int pause_ms = 500;               // after every download
  int retry_base_ms = RetryBaseMs();  // first wait before trying a failed page again
  int site_wait_base_ms = SiteWaitBaseMs();  // first wait for a site that is away

  // Listing state of the current pair, shown by the status line, and the
  // pair's name for the pages that fail (cp932).
  PairNames status_pair;
  std::string pair_label;
  int listing_count = 0;
  int entries_done = 0;
  bool count_is_approximate = false;
  // What became of the current pair's entries, and whether its listing was
  // read to its end (every entry it names was seen).
  EntryTally pair_tally;
  bool listing_read_to_end = false;
  std::function<void()> show_listing_status;  // may be empty
  // A wait longer than the pause is in progress; may be empty.
  std::function<void(const WaitNotice&)> on_wait;
  // A request to the site was made; may be empty.
  std::function<void()> on_request;

  // Pages that failed for good (a stop request does not count), each once
  // with its kind and reason, why the last failed, and the result of the
  // last download.
  int failed_downloads = 0;
  std::vector<FailedPage> failed_pages;
  std::unordered_set<std::string> failed_address_set;
  std::optional<PageFailure> last_failure;
  DownloadResult last_download;
  // Detail pages of businesses removed since they were listed, each once.
  std::vector<FailedPage> removed_pages;
  // Whether the site ever gave a page, the last two pages it gave with their
  // kinds (asked when a page fails, to tell a bad page from a site that is
  // away), and time spent waiting for it. The run ends once the site counts as
  // unreachable.
  struct GoodPage {
    std::string address;
    PageKind kind = PageKind::Detail;
  };
  bool site_answered = false;
  std::vector<GoodPage> good_addresses;
  int seconds_waited_for_site = 0;
  bool site_unreachable = false;
  std::string unreachable_address;  // the page that found it so
  UnreachableReason unreachable_reason = UnreachableReason::NoAnswer;
  int requests = 0;      // downloads attempted
  int rows_written = 0;  // rows appended to the result file

  RunOptions options;
  // Detail page addresses written in this run (kept only without duplicates).
  std::unordered_set<std::string> written_addresses;
  // Detail links the current pair's listing named already: a link named again
  // is not fetched again. Listing walks that came back to a page already read.
  std::unordered_set<std::string> pair_links;
  int repeated_links_skipped = 0;
  int listing_loops_stopped = 0;
  // Values whose bytes were not valid text (kept as far as readable) and the
  // pages they came from, each once.
  int damaged_values = 0;
  std::vector<std::string> damaged_addresses;
  // Businesses of earlier result files, passed over; may be null.
  const KnownBusinesses* known = nullptr;
  int skipped_known = 0;
  // The known businesses the current pair's listing named (their addresses),
  // for telling which earlier businesses are gone; the run empties it per pair.
  std::vector<std::string> known_listed;

  // Hooks of a journaled run: an entry to pass over (already written before an
  // interruption), and each row written. Both may be empty.
  std::function<bool(const std::string& address)> skip_entry;
  std::function<void(const std::string& address)> on_row_written;

  // Category pages of the current prefecture, read once per run and kind for
  // all the municipalities of the run (their codes; may be empty).
  CountPageCache count_pages;
  std::vector<std::string> run_city_ids;

  // Set when a row could not be written; the run must end and say so.
  bool write_failed = false;
  std::optional<platform::FileFailure> write_error;

  bool StopRequested() const { return write_failed || site_unreachable || (stop != nullptr && stop->load()); }
  void ShowListingStatus() const {
    if (show_listing_status) show_listing_status();
  }
};

// A context over an open result file with the settings in effect: SiteRoot()
// and PauseMs().
RunContext NewRunContext(ResultFile& result_file, const std::atomic<bool>* stop);

}  // namespace korvel
