// What a whole page of each kind holds, on the demo site's own pages and on
// each changed form of them: a page the site changed is never read whole.
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "local_site.h"
#include "site/page_contract.h"
#include "site/page_paths.h"
#include "site/site_pages.h"

namespace korvel {
namespace {

using demo::Drift;
using testing::DemoSite;

constexpr const char* kKind = "ramen";
constexpr const char* kPrefecture = "13";

struct ContractCase {
  const char* name;
  std::optional<Drift> drift;
  PageKind kind;
  std::optional<PagePart> missing;  // nothing: read whole
};

// The path of a page of kind on site: Tokyo's category page, the first
// listing page of its first municipality with ramen shops, that listing's
// first business.
std::string PathOf(const DemoSite& site, PageKind kind) {
  const std::string category = CategoryPagePath(kKind, kPrefecture);
  if (kind == PageKind::Category) return category;
  const demo::SiteData& data = site.data();
  const int ramen = data.FindKind(kKind);
  std::string listing;
  for (int city : data.areas[data.FindArea(13)].cities)
    if (site.model().Count(city, ramen) > 0) {
      listing = ListingPagePath(kKind, data.cities[city].code, 1);
      break;
    }
  if (kind == PageKind::Listing) return listing;
  return FirstDetailLink(site, listing);
}

TEST(PageContractTest, TheSitesOwnPagesAreWholeAndEveryChangedFormNamesItsPart) {
  const ContractCase cases[] = {
      {"healthy category page", std::nullopt, PageKind::Category, std::nullopt},
      {"healthy listing page", std::nullopt, PageKind::Listing, std::nullopt},
      {"healthy detail page", std::nullopt, PageKind::Detail, std::nullopt},
      // A renamed optional label leaves the page whole: the column is watched over the run instead.
      {"label renamed", Drift::LabelRenamed, PageKind::Detail, std::nullopt},
      {"line under the heading", Drift::LineUnderHeading, PageKind::Detail, PagePart::Position},
      {"value on its label's line", Drift::ValueOnLabelLine, PageKind::Detail, PagePart::Address},
      {"map code first", Drift::MapCodeFirst, PageKind::Detail, PagePart::Address},
      {"detail page cut short", Drift::DetailCut, PageKind::Detail, PagePart::MapCode},
      {"list class renamed", Drift::ListClassRenamed, PageKind::Category, PagePart::MunicipalityList},
      {"count brackets changed", Drift::CountBrackets, PageKind::Category, PagePart::MunicipalityCount},
      {"count on its own line", Drift::CountOwnLine, PageKind::Category, PagePart::MunicipalityCount},
      {"ranking above the list", Drift::RankingFirst, PageKind::Category, PagePart::MunicipalityList},
      {"category page cut short", Drift::CategoryCut, PageKind::Category, PagePart::ListEnd},
  };
  const DemoSite healthy;
  for (const ContractCase& c : cases) {
    demo::ServerOptions options;
    if (c.drift) options.drifts.insert(*c.drift);
    const DemoSite site(options);
    const std::string path = PathOf(healthy, c.kind);
    ASSERT_FALSE(path.empty()) << c.name;
    const testing::Fetched page = site.Get(path);
    ASSERT_EQ(page.status, 200) << c.name;
    if (c.drift) {
      EXPECT_NE(page.body, healthy.Get(path).body) << c.name << ": the switch changed nothing";
    }
    const PageLines lines(page.body);
    EXPECT_EQ(MissingFromPage(lines, c.kind), c.missing) << c.name;
  }
}

TEST(PageContractTest, AListingTableWithoutItsEndAndACategoryPageWithoutListAreNotWhole) {
  struct Case { const char* name; std::string body; PageKind kind; std::optional<PagePart> missing; };
  const Case cases[] = {
      {"listing ended by its form", "<table>\n<tr>\n</table>\n<form action=\"/\">\n", PageKind::Listing, std::nullopt},
      {"listing cut inside its table", "<table>\n<tr>\n<td class=\"table-num-bg\">1</td>\n", PageKind::Listing,
       PagePart::TableEnd},
      {"category page of no business", "<p class=\"no-result\">none</p>\n<h2 class=\"t\">x 人気スポット</h2>\n",
       PageKind::Category, std::nullopt},
      {"category page with only its heading", "<h2 class=\"t\">x 人気スポット</h2>\n", PageKind::Category,
       PagePart::MunicipalityList},
      {"detail page without a heading", "<th>住所</th>\n<td>x</td>\n", PageKind::Detail, PagePart::Name},
  };
  for (const Case& c : cases) EXPECT_EQ(MissingFromPage(PageLines(std::string(c.body)), c.kind), c.missing) << c.name;
}

}  // namespace
}  // namespace korvel
