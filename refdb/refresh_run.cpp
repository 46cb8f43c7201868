#include "refdb/refresh_run.h"

#include <algorithm>
#include <chrono>

#include "common/download.h"
#include "common/page_lines.h"
#include "common/pause.h"
#include "platform/debug_output.h"

namespace korvel {

namespace {

// Why a download gave no page of the site, or nothing when it did.
std::optional<std::string> FetchFailure(const DownloadResult& download) {
  if (!download.ok()) {
    return download.message.empty() ? std::string(DownloadErrorName(download.error)) : download.message;
  }
  // Error pages arrive like any page; their lines must not become rows.
  if (download.http_status >= 400) return "HTTP " + std::to_string(download.http_status);
  return std::nullopt;
}

}  // namespace

void WriteDiagnostic(const std::string& text) { platform::WriteDebugOutput(text); }

std::string RefreshFailureMessage(const RefreshResult& result) {
  if (result.read_nothing)
    return "サイトのページから1件も読み取れなかったため、更新を取り消しました。表は元のままです。";
  return "ページを取得できなかったため、更新を取り消しました。表は元のままです。\n" +
         result.failed_page + "\n" + result.failure_reason;
}

RefreshRun::RefreshRun(RefreshContext& ctx, const SqlStatement& empty_table_statement)
    : ctx_(ctx), transaction_(ctx.query.connection()), downloader_(DownloadLimits{}, ctx.proxy) {
  ctx_.query.SetSql(empty_table_statement);
  ctx_.query.ExecSql();
}

std::optional<PageLines> RefreshRun::Fetch(const std::string& address) {
  downloader_.SetMinimumGap(std::chrono::milliseconds(std::max(ctx_.pause_ms, 0)));
  std::string body;
  const DownloadResult download = downloader_.Get(address, body, ctx_.stop);
  if (download.error == DownloadError::Cancelled) {
    fetch_failed_ = result_.cancelled = true;
    return std::nullopt;
  }
  PauseFor(ctx_.pause_ms);
  if (auto failure = FetchFailure(download)) {
    fetch_failed_ = true;
    result_.failed_page = address;
    result_.failure_reason = *failure;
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
