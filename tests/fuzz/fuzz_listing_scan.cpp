// The listing scans on an arbitrary page: the count read from a category page
// (the one-pass read of several municipalities gives each one's own scan), and the walk over a listing page, which hands on at most the count asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/page_lines.h"
#include "site/category_page.h"
#include "site/listing_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int wanted = data[0] + 1;  // the run never walks a pair whose count is 0
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto lines = korvel::PageLines(std::string(bytes));
  const std::vector<std::string> cities{"13101", "13102", "1"};
  const auto counts = korvel::ScanListingCounts(lines, "ramen", cities);
  for (const auto& city : cities) {
    const auto one = korvel::ScanListingCount(lines, city, "ramen");
    const auto& many = counts->at(city);
    if (one.count != many.count || one.approximate != many.approximate) std::abort();
  }
  int seen = 0;
  const int handed = korvel::WalkListingPage(
      lines, wanted,
      [&](const std::string& link) {
        ++seen;
        if (link.size() > bytes.size()) std::abort();
        return true;
      },
      [] { return false; });
  if (handed != seen || seen > wanted) std::abort();
  return 0;
}
