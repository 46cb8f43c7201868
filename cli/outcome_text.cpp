#include "cli/outcome_text.h"


namespace korvel::cli {

std::string UnreachableText(const RunContext& ctx) {
  if (ctx.unreachable_reason == UnreachableReason::PagesNotKnown)
    return "the site answers with pages that are not as Korvel knows them (maintenance, a block, or a changed "
           "layout) at " + ctx.unreachable_address + " (" + ctx.last_failure_reason + ")";
  if (ctx.unreachable_address.empty()) return "the site could not be reached";
  return "the site could not be reached at " + ctx.unreachable_address + " (" +
         ctx.last_failure_reason + ")";
}

std::string FailedPagesText(const std::vector<FailedPage>& pages) {
  if (pages.empty()) return "no page failed";
  const FailedPage& first = pages.front();
  return std::to_string(pages.size()) + (pages.size() == 1 ? " page" : " pages") + " failed for good; the first: " +
         first.address + " (" + first.reason + ")";
}

}  // namespace korvel::cli
