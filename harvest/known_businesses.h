// Businesses that earlier result files already hold, for a repeat harvest
// that downloads and writes only the new ones.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace korvel {

// The site path of a detail page address: what follows "scheme://host[:port]/".
// A business is known by it, so a file made against another root of the same
// site (http or https, the demo site on another port) still counts.
std::string SitePathOf(std::string_view address);

class KnownBusinesses {
 public:
  // Adds the detail pages of every row of the result files (column 13).
  // Returns an error text when a file cannot be read or is not a result file.
  std::optional<std::string> Read(const std::vector<std::filesystem::path>& result_files);

  bool Contains(std::string_view address) const { return paths_.count(SitePathOf(address)) != 0; }
  size_t size() const { return paths_.size(); }
  bool empty() const { return paths_.empty(); }

 private:
  std::unordered_set<std::string> paths_;
};

}  // namespace korvel
