// Reading a pair's count from the kept category page gives exactly what a scan
// of the whole page gives, for every municipality and kind of a prefecture.
#include <gtest/gtest.h>

#include "demo/demo_test_support.h"
#include "harvest/listing_scan.h"
#include "harvest/page_fetch.h"
#include "harvest/harvest_test_support.h"

namespace korvel {
namespace {

// For prefectures 13 and 01, the test collects the municipality codes linked from the demo site's
// address page, then asks for each code and kind twice. ScanListingCount reads a freshly fetched
// category page, while GetListingCount goes through one shared RunContext that may keep pages
// between calls. Count and approximate flag must agree for each pair, and the context's request
// counter shows that pages were reused.
TEST(CountReuseTest, KeptPagesGiveTheFullScansCountForEveryPair) {
  testing::DemoSite site;
  testing::ScratchDir scratch;
  RunContext ctx;
  ctx.config.site_root = site.Root();
  ctx.config.pause_ms = 0;
  ctx.config.retry_base_ms = 20;  // the tests' short waits
  ctx.config.site_wait_base_ms = 50;
  int pairs = 0, nonzero = 0;
  for (const char* pref : {"13", "01"}) {
    std::vector<std::string> cities;
    for (const auto& line : site.Lines(std::string("address/") + pref + "/")) {
      const auto at = line.find("href=\"/address/");
      if (at == std::string::npos) continue;
      // The searched text is 15 characters long, so "13101/" follows it for a municipality; a
      // slash in sixth place rules out longer or shorter codes.
      const std::string code = line.substr(at + 15, 6);
      if (code.substr(0, 2) == pref && code[5] == '/') cities.push_back(code.substr(0, 5));
    }
    ASSERT_GT(cities.size(), 10u);
    ctx.config.run_city_ids = cities;
    const int requests_before = ctx.counters.requests;
    const char* kinds[] = {"ramen", "sushi", "izakaya", "cafe"};
    for (const std::string& city : cities) {
      for (const std::string kind : kinds) {
        const auto full = ScanListingCount(site.Lines("phonebook/" + kind + "/" + pref + "/"), city, kind);
        const int count = GetListingCount(ctx, city, kind);
        EXPECT_EQ(count, full.count) << city << " " << kind;
        EXPECT_EQ(ctx.pair.count_is_approximate, full.approximate) << city << " " << kind;
        ++pairs;
        nonzero += count > 0;
      }
    }
    EXPECT_EQ(ctx.counters.requests - requests_before, 4) << "one category page per kind of prefecture " << pref;
    // The context has read eight category pages by the second prefecture, so this bound fails if
    // the first one's pages were still kept.
    EXPECT_LE(ctx.count_pages.size(), 4u);
  }
  // Two zero counts agree as well, so enough pairs must have listings for the comparison to mean
  // anything.
  EXPECT_GT(nonzero, 10) << pairs;
}

}  // namespace
}  // namespace korvel
