// The engine's failures in the window's Japanese words.
#pragma once

#include <QString>

#include "common/download.h"
#include "harvest/page_failure.h"
#include "harvest/run_host.h"
#include "platform/file_failure.h"
#include "refresh/refresh_run.h"

namespace korvel::app {

// 接続が拒否されました, 接続が相手からリセットされました, 応答がなく時間切れになりました, ...
QString DownloadFailureText(const korvel::DownloadFailure& failure);
// HTTP 503（…）, 詳細ページではありませんでした, or the download's failure.
QString PageFailureText(const korvel::PageFailure& failure);
// A download that failed or answered with an error status (status 0: it failed).
QString FetchFailureText(const korvel::DownloadFailure& failure, long http_status);
// What could not be done to which file, and why in the user's words (the
// common errors) or the system's own text: "次のファイルに書き込めませんでした：PATH（ディスクの空き容量が足りません）".
QString FileFailureText(const korvel::platform::FileFailure& failure);
// Why a run could not go on with its own work.
QString RunFailureText(const korvel::RunFailure& failure);
// A rebuild of a reference table that was rolled back: the page that could not be fetched and why.
QString RefreshFailureText(const korvel::RefreshResult& result);

}  // namespace korvel::app
