// What one harvest run shares with its listing scan and detail extraction.
// The run owns it; a test or a command-line tool may fill one in by hand.
#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/build_settings.h"
#include "common/download.h"
#include "harvest/count_page_cache.h"
#include "harvest/known_businesses.h"
#include "harvest/result_file.h"
#include "harvest/run_host.h"
#include "harvest/run_options.h"

namespace korvel {

// What is fixed for the whole run: where and how it connects, how it paces
// itself, what it was asked for and where its rows go.
struct RunConfig {
  ResultFile* result_file = nullptr;  // open for the whole run
  const std::atomic<bool>* stop = nullptr;  // the stop request, may be null
  DownloadLimits download_limits;          // of each page
  ProxyChoice proxy;                       // how the run connects
  std::string site_root;                   // ends with "/"
  int pause_ms = 500;                // after every download
  int retry_base_ms = 2000;          // first wait before trying a failed page again
  int site_wait_base_ms = 10000;     // first wait for a site that is away
  RunOptions options;
  // Businesses of earlier result files, passed over; may be null.
  const KnownBusinesses* known = nullptr;
  // The municipalities of the run (their codes; may be empty): the category
  // pages of a prefecture are read once for all of them.
  std::vector<std::string> run_city_ids;
};

// The pair being read: its names for the status line and for the pages that
// fail, how far its listing is, and what became of its entries.
struct PairState {
  PairNames status_pair;
  std::string pair_label;
  int listing_count = 0;
  int entries_done = 0;
  bool count_is_approximate = false;
  // What became of the pair's entries, and whether its listing was read to its
  // end (every entry it names was seen).
  EntryTally tally;
  bool listing_read_to_end = false;
  // Detail links the pair's listing named already: a link named again is not
  // fetched again.
  std::unordered_set<std::string> links;
  // The known businesses the pair's listing named (their addresses), for
  // telling which earlier businesses are gone; the run empties it per pair.
  std::vector<std::string> known_listed;
  // Detail pages of the pair that answered 404 or 410 before any detail page
  // of the run answered whole: judged once the pair's walk is over.
  std::vector<std::pair<std::string, long>> not_found_unjudged;  // address, status
  // An entry to pass over (written before an interruption); may be empty.
  std::function<bool(const std::string& address)> skip_entry;
};

// What the run counted and found, summed over its pairs.
struct RunCounters {
  int requests = 0;      // downloads attempted
  int rows_written = 0;  // rows appended to the result file
  // Pages that failed for good (a stop request does not count), each once
  // with its kind and reason, and why the last failed.
  int failed_downloads = 0;
  std::vector<FailedPage> failed_pages;
  std::unordered_set<std::string> failed_address_set;
  std::optional<PageFailure> last_failure;
  // Detail pages of businesses removed since they were listed, each once.
  std::vector<FailedPage> removed_pages;
  // Values whose bytes were not valid text (kept as far as readable) and the
  // pages they came from, each once.
  int damaged_values = 0;
  std::vector<std::string> damaged_addresses;
  int skipped_known = 0;
  // Repeated detail links passed over; listing walks that came back to a page
  // already read.
  int repeated_links_skipped = 0;
  int listing_loops_stopped = 0;
  // Whether the site ever gave a page and time spent waiting for it. The run
  // ends once the site counts as unreachable.
  bool site_answered = false;
  int seconds_waited_for_site = 0;
  bool site_unreachable = false;
  // Pages of each kind (by PageKind) that failed their contract in a row while
  // the site answered: a changed layout once it reaches kLayoutChangedAfter.
  std::array<int, 3> not_whole_in_a_row{};
  std::string unreachable_address;  // the page that found it so
  UnreachableReason unreachable_reason = UnreachableReason::NoAnswer;
  // Set when a row could not be written; the run must end and say so.
  bool write_failed = false;
  std::optional<platform::FileFailure> write_error;
};

// Copies what the counters say into the run's report (each failed page once).
void ReportCounters(const RunCounters& counters, RunReport& report);

// Where the run tells its host what happens; each may be empty.
struct RunHooks {
  std::function<void()> show_listing_status;
  // A wait longer than the pause is in progress.
  std::function<void(const WaitNotice&)> on_wait;
  // A request to the site was made.
  std::function<void()> on_request;
  // A row was written (a journaled run records it).
  std::function<void(const std::string& address)> on_row_written;
};

struct RunContext {
  RunConfig config;
  PairState pair;
  RunCounters counters;
  RunHooks hooks;

  // What the run keeps between pages: one HTTP client, made by the first
  // download, and the result of the last download; the last two pages the
  // site gave with their kinds (asked when a page fails, to tell a bad page
  // from a site that is away); the detail addresses written (kept only
  // without duplicates); the category pages of the current prefecture, read
  // once per run and kind.
  struct GoodPage {
    std::string address;
    PageKind kind = PageKind::Detail;
  };
  std::unique_ptr<Downloader> downloader;
  DownloadResult last_download;
  std::vector<GoodPage> good_addresses;
  // The last detail page that answered whole: asked whether a 404 or 410 is
  // the site's word on one business or the site failing.
  std::string good_detail_address;
  std::unordered_set<std::string> written_addresses;
  CountPageCache count_pages;

  bool StopRequested() const {
    return counters.write_failed || counters.site_unreachable || (config.stop != nullptr && config.stop->load());
  }
  void ShowListingStatus() const {
    if (hooks.show_listing_status) hooks.show_listing_status();
  }
};

// A context over an open result file with the given site and pauses.
RunContext NewRunContext(ResultFile& result_file, const std::atomic<bool>* stop, const SiteSettings& settings);

}  // namespace korvel
