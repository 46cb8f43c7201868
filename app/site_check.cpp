#include "app/site_check.h"

#include <string>

#include "common/download.h"

namespace korvel::app {
namespace {

// The build's address is local: an answer, or a refusal, comes at once.
DownloadLimits BriefLimits() {
  DownloadLimits limits;
  limits.connect_timeout_s = 3;
  limits.stall_timeout_s = 3;
  limits.deadline_s = 5;
  limits.max_redirects = 0;
  return limits;
}

}  // namespace

bool SomethingAnswersAt(const Connection& connection) {
  Downloader downloader(BriefLimits(), connection.proxy);
  std::string body;
  const DownloadResult result = downloader.Get(connection.site_root, body);
  return result.http_status != 0 || !result.transport_failure();
}

}  // namespace korvel::app
