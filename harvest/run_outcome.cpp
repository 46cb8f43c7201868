/*
 * Boils a command's end down to one outcome: FactsOf gathers facts from the context, and
 * DecideOutcome returns at the first that applies, so a write failure outranks a stop.
 */
#include "harvest/run_outcome.h"

#include "harvest/run_context.h"

namespace korvel {

RunOutcome DecideOutcome(const OutcomeFacts& facts) {
  if (facts.file_error) return RunOutcome::FileError;
  if (facts.run_error) return RunOutcome::Failed;
  if (facts.stopped) return RunOutcome::Cancelled;
  if (facts.site_unreachable) return RunOutcome::Unreachable;
  // Two failed pages give Incomplete with results, FailedPages without.
  if (facts.failed_pages > 0) return facts.results ? RunOutcome::Incomplete : RunOutcome::FailedPages;
  if (facts.entries_not_reached > 0) return RunOutcome::Incomplete;
  return facts.results ? RunOutcome::Completed : RunOutcome::NothingFound;
}

OutcomeFacts FactsOf(const RunContext& ctx, bool stopped, bool results) {
  // run_error stays false and entries_not_reached 0 in what is returned.
  OutcomeFacts facts;
  facts.file_error = ctx.counters.write_failed;
  facts.stopped = stopped;
  facts.site_unreachable = ctx.counters.site_unreachable;
  facts.failed_pages = static_cast<int>(ctx.counters.failed_pages.size());  // each page once
  facts.results = results;
  return facts;
}

}  // namespace korvel
