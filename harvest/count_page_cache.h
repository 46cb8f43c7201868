// A run's prefecture category pages, kept so that every municipality of the
// prefecture reads its count without downloading the same page again.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace korvel {

class CountPageCache {
 public:
  // The kept lines of the page for (prefecture code, category code), or null.
  const std::vector<std::string>* Find(const std::string& prefecture, const std::string& cat_code) const;

  // Keeps a page reduced to the lines the count scan can act on. Pages of
  // other prefectures are dropped first, so memory stays bounded.
  const std::vector<std::string>& Store(const std::string& prefecture, const std::string& cat_code,
                                        const std::vector<std::string>& lines);

  size_t size() const { return pages_.size(); }

 private:
  std::string prefecture_;
  std::map<std::string, std::vector<std::string>> pages_;  // by category code
};

// The lines of a category page on which the count scan acts, in order: the
// municipality lines, the numbered rows and the heading that ends the scan.
std::vector<std::string> ReduceCountPage(const std::vector<std::string>& lines);

}  // namespace korvel
