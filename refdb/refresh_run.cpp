#include "refdb/refresh_run.h"

#include <algorithm>
#include <chrono>

#include "common/download.h"
#include "common/encoding.h"
#include "common/page_lines.h"
#include "common/pause.h"
#include "platform/debug_output.h"

namespace korvel {

namespace {

// Whether a download gave no page of the site. Error pages arrive like any
// page; their lines must not become rows.
bool FetchFailed(const DownloadResult& download) { return !download.ok() || download.http_status >= 400; }

}  // namespace

void WriteDiagnostic(const std::string& cp932) { platform::WriteDebugOutput(Cp932ToUtf8(cp932)); }

RefreshRun::RefreshRun(RefreshContext& ctx, const SqlStatement& empty_table_statement)
    : ctx_(ctx), transaction_(ctx.query.connection()), downloader_(DownloadLimits{}, ctx.proxy) {
  ctx_.query.SetSql(empty_table_statement);
  ctx_.query.ExecSql();
}

std::optional<PageLines> RefreshRun::Fetch(const std::string& address) {
  downloader_.SetMinimumGap(std::chrono::milliseconds(std::max(ctx_.pause_ms, 0)));
  std::string body;
  const DownloadResult download = downloader_.Get(Cp932ToUtf8(address), body, ctx_.stop);
  if (download.error == DownloadError::Cancelled) {
    fetch_failed_ = result_.cancelled = true;
    return std::nullopt;
  }
  PauseFor(ctx_.pause_ms);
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

void RefreshRun::Insert(const SqlStatement& statement) {
  ctx_.query.SetSql(statement);
  try {
    ctx_.query.ExecSql();
    ++result_.rows_inserted;
  } catch (const DbError&) {
    // Going on without the transaction would commit a half-built table row by row.
    if (!transaction_.Active()) throw;
    ++result_.failed_inserts;
    if (ctx_.hooks.diagnostic)
      ctx_.hooks.diagnostic(statement.Display());
    else
      WriteDiagnostic(statement.Display());
  }
}

void RefreshRun::ShowStatus(const std::string& text, bool process_events) {
  if (ctx_.hooks.show_status) ctx_.hooks.show_status(text);
  if (process_events && ctx_.hooks.process_events) ctx_.hooks.process_events();
}

RefreshResult RefreshRun::Finish() {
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
