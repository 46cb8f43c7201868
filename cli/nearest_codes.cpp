#include "cli/nearest_codes.h"

#include <algorithm>
#include <cctype>

namespace korvel::cli {
namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Edits from a to b, a swap of two neighbours counting as one (without case:
// a code typed in capitals is the same slip).
std::size_t EditDistance(const std::string& a, const std::string& b) {
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) && Lower(a[i - 2]) == Lower(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[n][m];
}

}  // namespace

std::vector<std::string> NearestCodes(const std::string& wanted, const std::vector<std::string>& codes,
                                      std::size_t most) {
  // Two slips in a long code, one in a short one: more would suggest codes
  // that only share their length.
  const std::size_t allowed = wanted.size() >= 6 ? 2 : 1;
  std::vector<std::pair<std::size_t, std::string>> near;
  for (const std::string& code : codes) {
    const std::size_t distance = EditDistance(wanted, code);
    if (distance <= allowed) near.emplace_back(distance, code);
  }
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> nearest;
  for (const auto& [distance, code] : near) {
    if (nearest.size() == most) break;
    if (std::find(nearest.begin(), nearest.end(), code) == nearest.end()) nearest.push_back(code);
  }
  return nearest;
}

std::string DidYouMean(const std::vector<std::string>& nearest) {
  if (nearest.empty()) return {};
  std::string text = "; did you mean ";
  for (std::size_t i = 0; i < nearest.size(); ++i) {
    if (i > 0) text += i + 1 == nearest.size() ? " or " : ", ";
    text += nearest[i];
  }
  return text + "?";
}

}  // namespace korvel::cli
