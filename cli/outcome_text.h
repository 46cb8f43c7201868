// The words on standard error for how a command that reads the site failed,
// shared by detail, listing and counts (UTF-8).
#pragma once

#include <string>
#include <vector>

#include "harvest/run_context.h"

namespace korvel::cli {

// "the site could not be reached at ADDRESS (reason)", or that its pages are
// not as Korvel knows them.
std::string UnreachableText(const RunContext& ctx);

// "N pages failed for good; the first: ADDRESS (reason)".
std::string FailedPagesText(const std::vector<FailedPage>& pages);

}  // namespace korvel::cli
