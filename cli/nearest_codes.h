// Suggestions for a mistyped code: the codes of the reference database that
// are a typo or two away from it.
#pragma once

#include <string>
#include <vector>

namespace korvel::cli {

// Up to `most` of codes nearest to wanted (nearest first, then in their
// order), each within the few edits a typing slip makes: a letter wrong,
// missing, added or two swapped. Empty when none is that near.
std::vector<std::string> NearestCodes(const std::string& wanted, const std::vector<std::string>& codes,
                                      std::size_t most = 3);

// "; did you mean ramen or raamen?" or nothing.
std::string DidYouMean(const std::vector<std::string>& nearest);

}  // namespace korvel::cli
