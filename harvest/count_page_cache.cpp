#include "harvest/count_page_cache.h"

#include "harvest/listing_scan.h"

namespace korvel {

const std::vector<std::string>* CountPageCache::Find(const std::string& prefecture,
                                                     const std::string& cat_code) const {
  if (prefecture != prefecture_) return nullptr;
  const auto it = pages_.find(cat_code);
  return it == pages_.end() ? nullptr : &it->second;
}

const std::vector<std::string>& CountPageCache::Store(const std::string& prefecture, const std::string& cat_code,
                                                      const std::vector<std::string>& lines) {
  if (prefecture != prefecture_) {
    pages_.clear();
    prefecture_ = prefecture;
  }
  return pages_[cat_code] = ReduceCountPage(lines);
}

std::vector<std::string> ReduceCountPage(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    switch (ClassifyCountLine(line)) {
      case CountLineKind::Municipality:
      case CountLineKind::NumberedRow:
        kept.push_back(line);
        break;
      case CountLineKind::End:
        kept.push_back(line);
        return kept;  // no scan reads past it
      case CountLineKind::Other:
        break;
    }
  }
  return kept;
}

}  // namespace korvel
