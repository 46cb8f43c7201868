/*
 * Turns what a run has recorded about its failures into one sentence for the user. UnreachableText
 * chooses its wording by the recorded reason and takes the cause in brackets from LastFailureText,
 * which has words even when no failure was recorded.
 */
#include "cli/outcome_text.h"

#include "cli/failure_text.h"

namespace korvel::cli {

namespace {

std::string LastFailureText(const RunContext& ctx) {
  return ctx.counters.last_failure ? PageFailureText(*ctx.counters.last_failure) : "no answer";
}

}  // namespace

std::string UnreachableText(const RunContext& ctx) {
  if (ctx.counters.unreachable_reason == UnreachableReason::LayoutChanged)
    return "the site's " +
           (ctx.counters.last_failure ? PageKindsText(ctx.counters.last_failure->expected) : std::string("pages")) +
           " are no longer as Korvel reads them (" + LastFailureText(ctx) + ") at " + ctx.counters.unreachable_address;
  if (ctx.counters.unreachable_reason == UnreachableReason::PagesNotKnown)
    return "the site answers with pages that are not as Korvel knows them (maintenance, a block, or a changed "
           "layout) at " + ctx.counters.unreachable_address + " (" + LastFailureText(ctx) + ")";
  // Reached for every reason other than the two above. Without an address the cause is left out
  // too.
  if (ctx.counters.unreachable_address.empty()) return "the site could not be reached";
  return "the site could not be reached at " + ctx.counters.unreachable_address + " (" + LastFailureText(ctx) +
         ")";
}

std::string FailedPagesText(const std::vector<FailedPage>& pages) {
  // Must come first: front() on an empty vector is undefined.
  if (pages.empty()) return "no page failed";
  const FailedPage& first = pages.front();
  return std::to_string(pages.size()) + (pages.size() == 1 ? " page" : " pages") + " failed for good; the first: " +
         first.address + " (" + PageFailureText(first.failure) + ")";
}

}  // namespace korvel::cli
