// What a run keeps of its prefecture category pages: the counts of the run's
// municipalities, read in one pass, so that every municipality of the
// prefecture reads its count without downloading the same page again. Memory
// stays bounded by the run's work list, whatever the pages hold.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "site/category_page.h"

namespace korvel {

class CountPageCache {
 public:
  // The count for (prefecture code, category code, municipality code), or nothing.
  std::optional<ListingCountScan> Find(const std::string& prefecture, const std::string& cat_code,
                                       const std::string& city_id) const;

  // Keeps the counts read from one page. Pages of other prefectures are
  // dropped first.
  void Store(const std::string& prefecture, const std::string& cat_code, CountsByCity counts);

  size_t size() const { return pages_.size(); }

  // How many pages were stored so far, and of which prefecture and category
  // the last one was: who follows the counts reads only what is new.
  long long Stores() const { return stores_; }
  const std::string& Prefecture() const { return prefecture_; }
  const std::string& LastCategory() const { return last_category_; }

 private:
  std::string prefecture_;
  std::string last_category_;
  long long stores_ = 0;
  std::map<std::string, CountsByCity> pages_;  // by category code
};

}  // namespace korvel
