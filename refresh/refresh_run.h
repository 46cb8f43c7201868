// What the two maintenance commands (category and municipality refresh) share:
// their inputs, their result, and one rebuild run inside a transaction.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "common/download.h"
#include "common/page_lines.h"
#include "refdb/refdb.h"
#include "refdb/writers.h"

namespace korvel {

// How a command reports while it runs. Texts are UTF-8. Empty hooks do
// nothing, except an empty diagnostic, which goes to WriteDiagnostic.
struct RefreshHooks {
  std::function<void(const std::string&)> show_status;  // set and repaint the status text
  std::function<void(const std::string&)> diagnostic;   // the text of a failed insert
};

struct RefreshContext {
  explicit RefreshContext(Database& connection) : database(connection) {}
  Database& database;
  std::string site_root;  // "http://host/"
  int pause_ms = 0;       // between downloads (and before each redirect hop)
  ProxyChoice proxy;      // how the command connects
  // The one way to stop a rebuild: heard between pages, in a pause and within
  // a second in a download; the rebuild then rolls back. May be null.
  const std::atomic<bool>* stop = nullptr;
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
  std::string failed_page;     // address of the page that could not be fetched
  // Why: the download's failure, or (when it came) the error status it answered with.
  DownloadFailure failure;
  long failed_status = 0;
};

// The debugger output: the statement, on standard error outside Windows.
void WriteDiagnostic(const std::string& text);

// One rebuild: empties its table inside a transaction, fetches pages and
// inserts rows, and commits only when every page it asked for was fetched.
class RefreshRun {
 public:
  // Begins the transaction and empties the table; a database error
  // propagates with the table unchanged.
  RefreshRun(RefreshContext& ctx, ReferenceTable table);

  // Whether the rebuild is to end now: a stop was requested or a page failed.
  bool Over();

  // Downloads the page at path (relative to the site's root) and pauses; the
  // page's raw lines, or nothing when the download failed (transport error,
  // refused redirect, page too large or HTTP status >= 400) or a stop came.
  // After that the run is over: Finish rolls it back.
  std::optional<PageLines> Fetch(const std::string& path);

  // Inserts one row (UTF-8). A failing insert goes to the diagnostic output and
  // the run goes on, unless the database ended the transaction, which propagates.
  void InsertCategory(const std::string& code, const std::string& name);
  void InsertCity(int area_id, const std::string& code, const std::string& name);

  void ShowStatus(const std::string& utf8);

  // Commits, or rolls back after a failed fetch, a stop, or when no row was read.
  RefreshResult Finish();

 private:
  template <typename Write>
  void Insert(Write write);

  RefreshContext& ctx_;
  Transaction transaction_;
  Downloader downloader_;  // one connection to the site for the whole command
  RefreshResult result_;
  bool fetch_failed_ = false;
};

// Whether a line of a page is whole UTF-8: a damaged line names no row.
bool IsWholeUtf8(std::string_view line);

}  // namespace korvel
