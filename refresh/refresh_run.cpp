#include "refresh/refresh_run.h"

#include <algorithm>
#include <chrono>

#include "common/download.h"
#include "common/encoding.h"
#include "common/page_lines.h"
#include "platform/debug_output.h"

namespace korvel {

namespace {

// Whether a download gave no page of the site. Error pages arrive like any
// page; their lines must not become rows.
bool FetchFailed(const DownloadResult& download) { return !download.ok() || download.http_status >= 400; }

bool StopRequested(const std::atomic<bool>* stop) { return stop && stop->load(); }

}  // namespace

bool IsWholeUtf8(std::string_view line) {
  for (size_t i = 0; i < line.size();) {
    const size_t length = Utf8FormLength(line, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

void WriteDiagnostic(const std::string& text) { platform::WriteDebugOutput(text); }

RefreshRun::RefreshRun(RefreshContext& ctx, ReferenceTable table)
    : ctx_(ctx), transaction_(ctx.database), downloader_(DownloadLimits{}, ctx.proxy) {
  EmptyTable(ctx_.database, table);
}

bool RefreshRun::Over() {
  if (!fetch_failed_ && StopRequested(ctx_.stop)) fetch_failed_ = result_.cancelled = true;
  return fetch_failed_;
}

std::optional<PageLines> RefreshRun::Fetch(const std::string& path) {
  if (Over()) return std::nullopt;
  const std::string address = ctx_.site_root + path;
  // The pause goes before each request, so none follows the last page.
  downloader_.SetMinimumGap(std::chrono::milliseconds(std::max(ctx_.pause_ms, 0)));
  std::string body;
  const DownloadResult download = downloader_.Get(address, body, ctx_.stop);
  if (download.error == DownloadError::Cancelled) {
    fetch_failed_ = result_.cancelled = true;
    return std::nullopt;
  }
  if (FetchFailed(download)) {
    fetch_failed_ = true;
    result_.failed_page = address;
    result_.failure = download.failure;
    result_.failed_status = download.ok() ? download.http_status : 0;
    return std::nullopt;
  }
  ++result_.pages_fetched;
  return PageLines(std::move(body));
}

template <typename Write>
void RefreshRun::Insert(Write write) {
  try {
    write();
    ++result_.rows_inserted;
  } catch (const DbError& e) {
    // Going on without the transaction would commit a half-built table row by row.
    if (!transaction_.Active()) throw;
    ++result_.failed_inserts;
    if (ctx_.hooks.diagnostic)
      ctx_.hooks.diagnostic(e.statement());
    else
      WriteDiagnostic(e.statement());
  }
}

void RefreshRun::InsertCategory(const std::string& code, const std::string& name) {
  Insert([&] { korvel::InsertCategory(ctx_.database, code, name); });
}

void RefreshRun::InsertCity(int area_id, const std::string& code, const std::string& name) {
  Insert([&] { korvel::InsertCity(ctx_.database, area_id, code, name); });
}

void RefreshRun::ShowStatus(const std::string& utf8) {
  if (ctx_.hooks.show_status) ctx_.hooks.show_status(utf8);
}

RefreshResult RefreshRun::Finish() {
  Over();  // a stop that came after the last page still rolls back
  // A site that answers with empty or changed pages must not wipe the table.
  result_.read_nothing = !fetch_failed_ && result_.rows_inserted == 0;
  if (fetch_failed_ || result_.read_nothing) {
    transaction_.Rollback();
  } else {
    transaction_.Commit();
    result_.committed = true;
  }
  return result_;
}

}  // namespace korvel
