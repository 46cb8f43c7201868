// Faults the demo site can be told to produce, for fault tests and benchmarks.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvel::demo {

enum class FailKind {
  Status500,  // an error page with status 500
  Status503,  // status 503 with Retry-After: 1
  Status429,  // status 429 with Retry-After: 1
  Reset,      // the connection is reset before any byte of an answer
  Stall,      // headers and half the body, then nothing until the client gives up
  Truncate,   // headers announcing the whole body, half of it, then the connection closes
};

std::optional<FailKind> ParseFailKind(std::string_view text);  // "500", "503", "429", "reset", "stall", "truncate"
const char* FailKindName(FailKind kind);

// Decides which requests fail. Request number k (from 1) of a path fails when a
// hash of the seed, the path and k falls below the rate, so a run repeats
// exactly and a retried request gets a fresh draw.
class FaultPlan {
 public:
  FaultPlan(uint64_t seed, double rate, FailKind kind) : seed_(seed), rate_(rate), kind_(kind) {}

  std::optional<FailKind> Next(const std::string& path);
  static bool Fails(uint64_t seed, double rate, std::string_view path, uint64_t attempt);

 private:
  uint64_t seed_;
  double rate_;
  FailKind kind_;
  std::mutex mutex_;
  std::unordered_map<std::string, uint64_t> attempts_;
};

// Listings that lie or break off: what a run must account for entry by entry.
struct ListingFaults {
  // "KIND/CITYID" -> how many fewer entries the category page says the pair
  // has than its listing holds (down to 0, when the pair's line goes).
  std::map<std::string, int> count_less;
  // "KIND/CITYID" -> how many more entries the category page says the pair
  // has than its listing holds: the site's count lagging behind its listing.
  std::map<std::string, int> count_more;
  // Listing page path ("/phonebook/KIND/CITYID/N.html") -> the entries it shows
  // of those it should.
  std::map<std::string, int> cut_pages;
  // Path -> the error status (403, 404, 410...) it answers with, every time.
  std::map<std::string, int> status_paths;

  bool empty() const {
    return count_less.empty() && count_more.empty() && cut_pages.empty() && status_paths.empty();
  }
};

// "TEXT=N" with N a whole number from 0; nothing otherwise.
std::optional<std::pair<std::string, int>> ParseTextNumber(std::string_view text);

// A category page with the counts of count_less's pairs lowered.
std::string LowerCounts(std::string page, const std::map<std::string, int>& count_less);
// A category page with the counts of count_more's pairs raised.
std::string RaiseCounts(std::string page, const std::map<std::string, int>& count_more);

// A listing page showing only its first `keep` entries.
std::string CutListing(std::string page, int keep);

// Well-formed pages that are not the page asked for: what a site in
// maintenance, behind a login or limiting its visitors answers with 200.
enum class WallKind { Notice, Login, AccessLimit };

std::optional<WallKind> ParseWallKind(std::string_view text);  // "notice", "login", "limit"
const char* WallKindName(WallKind kind);

// Paths beginning with path_prefix are answered with the wall page.
struct WallRule {
  WallKind kind = WallKind::Notice;
  std::string path_prefix;
};

// "KIND:PREFIX", e.g. "notice:/spot/".
std::optional<WallRule> ParseWallRule(std::string_view text);

// The wall due for path, if a rule names it (the first that does).
std::optional<WallKind> WallFor(const std::vector<WallRule>& rules, std::string_view path);

}  // namespace korvel::demo
