// The demo site read with the scanners' own markers gives back the reference
// database and the businesses it made up.
#include <SQLiteCpp/SQLiteCpp.h>

#include <map>
#include <set>

#include "demo_test_support.h"
#include "harvest/detail_scan.h"
#include "harvest/listing_scan.h"

namespace korvel::testing {
namespace {

using demo::SiteModel;

// Starts one site for the whole suite, as a server per test would be slow. The tests share it and
// only read from it; a test that needs another seed or edition builds its own DemoSite.
class DemoSiteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { site_ = new DemoSite(); }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }
  static DemoSite* site_;
};
DemoSite* DemoSiteTest::site_ = nullptr;

// Gives each column as text, numbers included, so a table can be compared directly with strings
// cut from pages. Row order is whatever the query asks for.
std::vector<std::vector<std::string>> ReadTable(const std::string& sql) {
  SQLite::Database db(ShippedDb(), SQLite::OPEN_READONLY);
  SQLite::Statement q(db, sql);
  std::vector<std::vector<std::string>> rows;
  while (q.executeStep()) {
    std::vector<std::string> row;
    for (int i = 0; i < q.getColumnCount(); ++i) row.push_back(q.getColumn(i).getString());
    rows.push_back(std::move(row));
  }
  return rows;
}

// Rebuilds the table in page order, each genre followed by its own kinds, and compares it with the
// rows in ID order. A missing, extra or misplaced entry therefore fails, not just a wrong name.
TEST_F(DemoSiteTest, CategoryIndexAndGenrePagesGiveBackTheCategoryTable) {
  std::vector<std::vector<std::string>> rebuilt;  // what the category refresh would insert
  for (const auto& [code, name] : ScanGenreLines(site_->Lines("phonebook/"))) {
    rebuilt.push_back({code, name});
    for (const auto& kind : ScanKindLines(site_->Lines("phonebook/" + code + "/")))
      rebuilt.push_back({kind.first, kind.second});
  }
  const auto table = ReadTable("SELECT CatCode, CatName FROM T03_CATEGORY ORDER BY ID");
  // Without a floor on the size, an empty table and pages that yield nothing would compare equal
  // and pass.
  ASSERT_GT(table.size(), 20u);
  EXPECT_EQ(rebuilt, table);
}

TEST_F(DemoSiteTest, AddressPagesGiveBackTheMunicipalityTable) {
  std::vector<std::vector<std::string>> rebuilt;  // what the municipality refresh would insert
  char nn[8];
  for (int area = 1; area <= 47; ++area) {
    // The page path needs two digits, the table does not: area 1 is fetched as address/01/ but
    // stored below as "1".
    std::snprintf(nn, sizeof nn, "%2.2d", area);
    for (const auto& [code, name] : ScanMunicipalityPairs(site_->Lines(std::string("address/") + nn + "/")))
      rebuilt.push_back({std::to_string(area), code, name});
  }
  // The pages are read by rising area number, so equality also requires each address page to list
  // its municipalities in the order of their codes.
  const auto table = ReadTable("SELECT AreaID, CityID, CityName FROM T02_CITY ORDER BY AreaID, CityID");
  ASSERT_GT(table.size(), 1000u);
  EXPECT_EQ(rebuilt, table);
}

// Every pair of three prefectures and every kind of business: the count read
// from the prefecture's category page, then the walk over the first listing page.
TEST_F(DemoSiteTest, CategoryPagesGiveEachPairItsCountAndListingsItsBusinesses) {
  const SiteModel& model = site_->model();
  const demo::SiteData& data = site_->data();
  std::map<std::string, int> shapes;  // kinds of count seen
  for (int area_id : {1, 13, 32}) {
    // FindArea turns the prefecture number into an index into data.areas. The model's calls take
    // such indexes, while page paths take numbers and codes.
    const int area = data.FindArea(area_id);
    ASSERT_GE(area, 0);
    for (int kind = 0; kind < int(data.kinds.size()); ++kind) {
      const std::string& cat = data.kinds[kind].code;
      char pp[8];
      std::snprintf(pp, sizeof pp, "%02d", area_id);
      const auto lines = site_->Lines("phonebook/" + cat + "/" + pp + "/");
      ASSERT_FALSE(lines.empty());
      // For such a pair of prefecture and kind the category page gives no count per municipality.
      // The scan then returns the prefecture's total for every city and marks it approximate.
      const bool direct = model.ListsSpotsDirectly(area, kind);
      for (int city : data.areas[area].cities) {
        const std::string& city_id = data.cities[city].code;
        const ListingCountScan scan = ScanListingCount(lines, city_id, cat);
        const int count = model.Count(city, kind);
        if (direct) {
          EXPECT_EQ(scan.count, model.PrefectureTotal(area, kind)) << cat << " " << city_id;
          EXPECT_TRUE(scan.approximate);
          ++shapes["approximate"];
        } else {
          EXPECT_EQ(scan.count, count) << cat << " " << city_id;
          EXPECT_FALSE(scan.approximate);
          // A bucket per outcome, so that the checks after the loops can prove each one really
          // occurred.
          ++shapes[count == 0 ? "none" : count <= SiteModel::kEntriesPerPage ? "one page" : "several pages"];
        }
        // Adding kind to city shifts the sample from kind to kind: kind 0 takes cities 0, 5, 10
        // and kind 1 takes 4, 9, 14, so the sample is not tied to the same cities.
        if (scan.count == 0 || (city + kind) % 5 != 0) continue;  // a fifth of the listings is plenty

        std::vector<std::string> links;
        WalkListingPage(site_->Lines("phonebook/" + cat + "/" + city_id + "/1.html"), scan.count,
                        [&](const std::string& link) {
                          links.push_back(link);
                          return true;
                        }, nullptr);
        std::vector<std::string> expected;
        // The expected links follow the model's count for the city, not scan.count: an approximate
        // scan holds the prefecture's total, which can be larger than what this city lists.
        // Business numbers start at 1.
        for (int n = 1; n <= std::min(count, SiteModel::kEntriesPerPage); ++n)
          expected.push_back(model.SpotPath(city, kind, n));
        EXPECT_EQ(links, expected) << cat << " " << city_id;
      }
    }
  }
  // Reading a missing key gives 0, so a kind of count that never came up fails here instead of
  // going unnoticed.
  EXPECT_GT(shapes["none"], 1000);
  EXPECT_GT(shapes["one page"], 500);
  EXPECT_GT(shapes["several pages"], 10);
  EXPECT_GT(shapes["approximate"], 0);
}

// A listing longer than one page continues on 2.html, 3.html, ...
TEST_F(DemoSiteTest, LongListingsContinueOnFurtherPages) {
  const SiteModel& model = site_->model();
  const demo::SiteData& data = site_->data();
  int checked = 0;
  // The limit stands in both loop conditions, so the third long listing ends the outer loop as
  // well as the inner one.
  for (int city = 0; city < int(data.cities.size()) && checked < 3; ++city) {
    for (int kind = 0; kind < int(data.kinds.size()) && checked < 3; ++kind) {
      const int count = model.Count(city, kind);
      // More than two full pages means at least three, so the walk covers a first, a middle and a
      // last page.
      if (count <= 2 * SiteModel::kEntriesPerPage) continue;
      ++checked;
      const std::string base = "phonebook/" + data.kinds[kind].code + "/" + data.cities[city].code + "/";
      std::vector<std::string> links;
      // Each page is walked with the count of the whole listing, not of the page; the links of all
      // pages add up in one list.
      for (int page = 1; page <= model.ListingPages(city, kind); ++page)
        WalkListingPage(site_->Lines(base + std::to_string(page) + ".html"), count,
                        [&](const std::string& link) {
                          links.push_back(link);
                          return true;
                        }, nullptr);
      ASSERT_EQ(int(links.size()), count);
      EXPECT_EQ(links.back(), model.SpotPath(city, kind, count));
      // The page after the last must not exist: a listing of three pages answers 404 for 4.html.
      EXPECT_EQ(site_->Get(base + std::to_string(model.ListingPages(city, kind) + 1) + ".html").status, 404);
    }
  }
  EXPECT_EQ(checked, 3);
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  // The separator goes in only once something has been written, so one item stays bare and two
  // give a、b.
  for (const std::string& item : items) out += (out.empty() ? "" : "、") + item;
  return out;
}

// Full-width spaces to ASCII, as the name columns get them.
std::string SpacesHalfWidth(const std::string& s) {
  return ReplaceAll(s, "　", " ");
}

TEST_F(DemoSiteTest, DetailPagesCarryAllThirteenValues) {
  const SiteModel& model = site_->model();
  const demo::SiteData& data = site_->data();
  int checked = 0;
  // The strides take a thin sample across all municipalities and kinds, since each business costs
  // a page request.
  for (int city = 0; city < int(data.cities.size()); city += 97) {
    for (int kind = 0; kind < int(data.kinds.size()); kind += 5) {
      const int count = model.Count(city, kind);
      if (count == 0) continue;
      // Numbers run from 1 to count, so count names the last business of the pair; the zero case
      // has to be skipped first.
      const demo::Business b = model.MakeBusiness(city, kind, count);
      const std::string address = site_->Root() + b.path;
      const ResultRow row = ScanDetailPage(site_->Lines(b.path), address);

      std::vector<std::string> kind_names;
      for (int k : b.kinds) kind_names.push_back(data.kinds[k].name);
      // In column order, as the scan returns them. The two name columns get only their spaces
      // narrowed, the address is converted to half width as a whole, and the last value is the
      // page's own address.
      const std::vector<std::string> expected = {
          SpacesHalfWidth(b.name), SpacesHalfWidth(b.kana), Joined(kind_names), b.postal,
          ToHalfWidth(b.address), b.phone, Joined(b.stations), b.distance,
          b.elevation, b.latitude, b.longitude, b.map_code, address};
      for (size_t col = 0; col < 13; ++col) {
        // Checked apart from equality, because a value empty in both the model and the row would
        // compare equal.
        EXPECT_FALSE(row[col].empty()) << b.path << " column " << col + 1;
        EXPECT_EQ(row[col], expected[col]) << b.path << " column " << col + 1;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 50);
}

TEST_F(DemoSiteTest, TheSameRequestGivesTheSameBytesAndTheSeedChangesThem) {
  const SiteModel& model = site_->model();
  const std::string detail = model.SpotPath(site_->data().FindCity("13104"), site_->data().FindKind("izakaya"), 1);
  ASSERT_EQ(site_->Get(detail).status, 200);

  DemoSite same;  // default seed, like site_
  demo::ServerOptions other_seed;
  other_seed.seed = 2;
  DemoSite other(other_seed);
  for (const std::string& path : {std::string("phonebook/izakaya/13/"), detail}) {
    // First two requests to one server, then the same path on a second server with the same seed:
    // a page may depend neither on earlier requests nor on the running instance.
    EXPECT_EQ(site_->Get(path).body, site_->Get(path).body) << path;
    EXPECT_EQ(site_->Get(path).body, same.Get(path).body) << path;
  }
  EXPECT_NE(site_->Get("phonebook/izakaya/13/").body, other.Get("phonebook/izakaya/13/").body);
}

TEST_F(DemoSiteTest, PagesAreWholeDocumentsOfRealisticSize) {
  const demo::SiteData& data = site_->data();
  const int city = data.FindCity("13104"), kind = data.FindKind("izakaya");
  for (const std::string& path :
       {std::string("phonebook/"), std::string("phonebook/gou/"), std::string("address/13/"),
        std::string("phonebook/izakaya/13/"), std::string("phonebook/izakaya/13104/1.html"),
        site_->model().SpotPath(city, kind, 1)}) {
    const Fetched page = site_->Get(path);
    EXPECT_EQ(page.status, 200) << path;
    EXPECT_TRUE(StartsWith(page.body, "<!DOCTYPE html>")) << path;
    EXPECT_NE(page.body.find("</html>"), std::string::npos) << path;
    EXPECT_GT(page.body.size(), 10000u) << path;
  }
}

// A later edition keeps every address, opens a few percent new businesses and
// closes a few; its pages list exactly the open ones, the newest first.
TEST(DemoEditionTest, LaterEditionsOpenAndCloseAFewBusinessesUnderStableAddresses) {
  demo::ServerOptions options;
  options.edition = 3;
  DemoSite site(options);
  const SiteModel& later = site.model();
  const demo::SiteData& data = site.data();
  // Built on the same data and default seed as the served site, so the edition is the only
  // difference between the two models.
  const SiteModel first(data, demo::ServerOptions{}.seed, 1);
  int before = 0, opened = 0, closed = 0;
  for (int city : data.areas[data.FindArea(13)].cities) {
    for (int kind = 0; kind < int(data.kinds.size()); ++kind) {
      const std::vector<int> old_listing = first.Listing(city, kind), listing = later.Listing(city, kind);
      const std::set<int> old_numbers(old_listing.begin(), old_listing.end()), numbers(listing.begin(), listing.end());
      before += int(old_numbers.size());
      // Each comparison adds 0 or 1. With old numbers 1, 2, 3 and new ones 1, 3, 4, opened grows
      // by one for 4 and closed by one for 2.
      for (int n : numbers) opened += !old_numbers.count(n);
      for (int n : old_numbers) closed += !numbers.count(n);
      for (int n : old_numbers) {
        // Cutting 5 characters in front and one behind leaves the id: "spot/12/" has 8 characters,
        // so substr(5, 2) gives "12".
        const std::string path = first.SpotPath(city, kind, n);  // "spot/<id>/"
        int c, k, number;
        // The later edition must accept the id of a business that is still open and refuse that of
        // a closed one. Only the result is compared, not the three values it fills in.
        EXPECT_EQ(later.ParseSpotId(path.substr(5, path.size() - 6), &c, &k, &number), numbers.count(n) == 1);
      }
      if (listing.empty() || (city + kind) % 7 != 0) continue;
      const std::string& cat = data.kinds[kind].code;
      std::vector<std::string> links, expected;
      WalkListingPage(site.Lines("phonebook/" + cat + "/" + data.cities[city].code + "/1.html"), int(listing.size()),
                      [&](const std::string& link) {
                          links.push_back(link);
                          return true;
                        }, nullptr);
      // Compared in the order of Listing, so a page with the right businesses in the wrong order
      // fails too.
      for (size_t i = 0; i < listing.size() && i < size_t(SiteModel::kEntriesPerPage); ++i)
        expected.push_back(later.SpotPath(city, kind, listing[i]));
      EXPECT_EQ(links, expected) << cat << " " << data.cities[city].code;
    }
  }
  // Two editions after the first: about 8 % opened and 6 % closed.
  EXPECT_GT(before, 1000);
  // The bounds use whole-number division: with 1000 businesses before, 51 to 119 may have opened
  // and 31 to 89 closed.
  EXPECT_GT(opened, before * 5 / 100);
  EXPECT_LT(opened, before * 12 / 100);
  EXPECT_GT(closed, before * 3 / 100);
  EXPECT_LT(closed, before * 9 / 100);
  // In the first edition nothing has opened or closed yet, so a listing is simply 1 to count in
  // rising order.
  for (int n = 1; n <= first.Count(0, 0); ++n) EXPECT_EQ(first.Listing(0, 0)[n - 1], n);
}

// Near misses of valid paths: no final slash, prefecture 48 of 47, a prefecture number without its
// zero, a genre code where a kind belongs, page numbers 0 and 01, and a listing without a page
// name.
TEST_F(DemoSiteTest, UnknownPathsAnswer404WithAnHtmlBody) {
  const std::string listing = "phonebook/izakaya/13104/";
  for (const std::string& path :
       {std::string("nothing/here"), std::string("phonebook"), std::string("phonebook/nosuch/"),
        std::string("phonebook/izakaya/48/"), std::string("phonebook/izakaya/1/"), std::string("phonebook/gou/13/"),
        listing + "0.html", listing + "01.html", listing + "999.html", listing, std::string("address/00/"),
        std::string("address/99999/"), std::string("spot/1/"), std::string("spot/abc/")}) {
    const Fetched page = site_->Get(path);
    EXPECT_EQ(page.status, 404) << path;
    EXPECT_NE(page.body.find("<html"), std::string::npos) << path;
  }
  httplib::Client client("127.0.0.1", site_->port());
  // The same path answers a GET with a page, so here it is the method alone that is turned down.
  auto posted = client.Post("/phonebook/", "x=1", "application/x-www-form-urlencoded");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 404);
  EXPECT_NE(posted->body.find("<html"), std::string::npos);
}

}  // namespace
}  // namespace korvel::testing
