// The demo site's wall pages (a maintenance notice, a login page, an
// access-limit page) and its redirect elsewhere: whole HTML documents that
// none of the engine's recognisers takes for a page of the site, while each of
// the site's own pages passes its own.
#include <string>

#include "demo_test_support.h"
#include "site/page_check.h"
#include "site/site_pages.h"

namespace korvel::testing {
namespace {

using demo::WallKind;

// Every wall answers with status 200 and passes CheckPage, so neither can tell it from a real
// page; only IsPageOfKind does.
TEST(DemoWallsTest, WallPagesAreWholePagesOfNoKind) {
  demo::ServerOptions options;
  // Each path covers what lies below it: "/spot/" catches every detail page. The final slash keeps
  // "/phonebook/ramen/13/" from also matching the pages of 13101.
  options.walls = {{WallKind::Notice, "/spot/"}, {WallKind::Login, "/phonebook/ramen/13101/"},
                   {WallKind::AccessLimit, "/phonebook/ramen/13/"}};
  for (const bool bare : {false, true}) {
    options.bare_walls = bare;
    DemoSite site(options);
    DemoSite healthy;
    const std::string detail = FirstDetailLink(healthy, "phonebook/sushi/13102/1.html");
    const struct {
      std::string path;
      PageKind kind;
    } pages[] = {{"phonebook/ramen/13/", PageKind::Category},
                 {"phonebook/ramen/13101/1.html", PageKind::Listing},
                 {detail, PageKind::Detail}};
    for (const auto& page : pages) {
      const Fetched wall = site.Get(page.path);
      EXPECT_EQ(wall.status, 200) << page.path;
      EXPECT_EQ(CheckPage(wall.body), PageProblem::None) << page.path;
      const PageLines wall_lines(wall.body);
      const PageLines own_lines(healthy.Get(page.path).body);
      // A wall is held against all three kinds, not just the one requested, while the healthy page
      // has to pass only for its own.
      for (const PageKind kind : {PageKind::Category, PageKind::Listing, PageKind::Detail}) {
        EXPECT_FALSE(IsPageOfKind(wall_lines, kind)) << page.path << " bare " << bare;
        if (kind == page.kind) {
          EXPECT_TRUE(IsPageOfKind(own_lines, kind)) << page.path;
        }
      }
    }
  }
}

TEST(DemoWallsTest, ANoticeWindowAnswersEveryPathThenEnds) {
  demo::ServerOptions options;
  // The window opens with the second request: the first still gets its page, the second gets the
  // notice.
  options.notice_after = 2;
  options.notice_ms = 300;
  DemoSite site(options);
  const auto is_notice = [](const Fetched& f) { return f.status == 200 && f.body.find("メンテナンス中") != std::string::npos; };
  EXPECT_FALSE(is_notice(site.Get("phonebook/ramen/13/")));
  EXPECT_TRUE(is_notice(site.Get("phonebook/ramen/13/")));
  EXPECT_TRUE(is_notice(site.Get("address/13/")));
  // Sleeping 400 ms outlasts the 300 ms window, so the next request falls after its end.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_FALSE(is_notice(site.Get("phonebook/ramen/13/")));
}

TEST(DemoWallsTest, ARedirectedDetailLinkLeadsToAnotherBusiness) {
  DemoSite healthy;
  // The link comes without a leading slash, but the redirect option and the plain client both take
  // the path with one.
  const std::string first = "/" + FirstDetailLink(healthy, "phonebook/ramen/13101/1.html");
  demo::ServerOptions options;
  options.redirected_paths = {first};
  DemoSite site(options);
  // A plain httplib client does not follow redirects by default, so the 302 and its Location stay
  // visible.
  httplib::Client client("127.0.0.1", site.port());
  const auto res = client.Get(first.c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 302);
  const std::string other = res->get_header_value("Location");
  EXPECT_EQ(other.rfind("/spot/", 0), 0u) << other;
  EXPECT_NE(other, first);
  // The target must be a live page, not another redirect or a 404; substr(1) drops the slash again
  // for Get.
  EXPECT_EQ(site.Get(other.substr(1)).status, 200);
}

}  // namespace
}  // namespace korvel::testing
