// What the two maintenance commands (category and municipality refresh) share:
// their inputs, their result, and one rebuild run inside a transaction.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/download.h"
#include "common/page_lines.h"
#include "refdb/refdb.h"

namespace korvel {

// How a command reports while it runs. Texts are cp932. Empty hooks do nothing,
// except an empty diagnostic, which goes to WriteDiagnostic.
struct RefreshHooks {
  std::function<void(const std::string&)> show_status;  // set and repaint the status text
  std::function<void()> process_events;                 // let pending window events run
  std::function<void(const std::string&)> diagnostic;   // the text of a failed insert
};

struct RefreshContext {
  explicit RefreshContext(Query& q) : query(q) {}
  Query& query;
  std::string site_root;  // "http://host/"
  int pause_ms = 0;       // after each download (and before each redirect hop)
  ProxyChoice proxy;      // how the command connects
  const std::atomic<bool>* stop = nullptr;  // a cancel, heard within a second even mid-page; may be null
  RefreshHooks hooks;
};

struct RefreshResult {
  int rows_inserted = 0;
  int failed_inserts = 0;
  int pages_fetched = 0;
  bool committed = false;
  bool cancelled = false;      // the stop request ended it; rolled back like a failure
  // Every page came and none named a row: committing would have emptied the
  // table, so it was rolled back.
  bool read_nothing = false;
  std::string failed_page;     // address of the page that could not be fetched (cp932)
  // Why: the download's failure, or (when it came) the error status it answered with.
  DownloadFailure failure;
  long failed_status = 0;
};

// The debugger output: the statement as is on Windows, UTF-8 on standard error elsewhere.
void WriteDiagnostic(const std::string& cp932);

// One rebuild: empties its table inside a transaction, fetches pages and
// inserts rows, and commits only when every page it asked for was fetched.
class RefreshRun {
 public:
  // Begins the transaction and runs the emptying statement; a database error
  // propagates with the table unchanged.
  RefreshRun(RefreshContext& ctx, const SqlStatement& empty_table_statement);

  // Downloads address and pauses; the page's raw lines, or nothing when the
  // download failed (transport error, refused redirect, page too large or HTTP
  // status >= 400). After a failure the run is over: Finish rolls it back.
  std::optional<PageLines> Fetch(const std::string& address);

  // Runs one insert. A failing insert goes to the diagnostic output and the
  // run goes on, unless the database ended the transaction, which propagates.
  void Insert(const SqlStatement& statement);

  void ShowStatus(const std::string& text, bool process_events = true);

  // Commits, or rolls back after a failed fetch or when no row was read.
  RefreshResult Finish();

 private:
  RefreshContext& ctx_;
  Transaction transaction_;
  Downloader downloader_;  // one connection to the site for the whole command
  RefreshResult result_;
  bool fetch_failed_ = false;
};

}  // namespace korvel
