// The text rules the site's markup is read with: case folding and links.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/text.h"
#include "site/ascii_case.h"
#include "site/site_links.h"

namespace korvel {
namespace {

TEST(MarkupTextTest, ReplaceAllDoesNotRescanAndSaysWhenItIgnoresCase) {
  struct Case { std::string s, from, to, exact, ignoring_case; };
  // Replaced text is not searched again: "aaa" with "a" to "aa" gives six letters and stops. An
  // empty search text leaves the string as it is. The second byte of ポ in CP932 equals "|", so
  // that row shows only the real bar being replaced.
  const Case cases[] = {
      {"a<BR>b<br>c<Br>", "<br>", " ", "a<BR>b c<Br>", "a b c "},
      {"aaa", "a", "aa", "aaaaaa", "aaaaaa"},
      {"abc", "", "x", "abc", "abc"},
      {"x&nbsp;y&NBSP;", "&nbsp;", "", "xy&NBSP;", "xy"},
      {"ポ|", "|", "-", "ポ-", "ポ-"},
      {"Ａa", "a", "b", "Ａb", "Ａb"},  // full-width letters are not folded
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceAll(c.s, c.from, c.to), c.exact) << c.s;
    EXPECT_EQ(ReplaceAllIgnoringCase(c.s, c.from, c.to), c.ignoring_case) << c.s;
  }
}

TEST(MarkupTextTest, TheLinkOfALine) {
  struct Case { std::string line; std::optional<std::string> link; };
  // The link runs from the first slash of the line to the next double quote, whether or not an
  // href precedes it; without such a pair there is none.
  const Case cases[] = {
      {"<a href=\"/spot/1/\">x</a>", "/spot/1/"},
      {"<a href=\"/\">", "/"},
      {"<h2>no link</h2>", std::nullopt},  // the first "/" has no quote after it
      {"no slash \"at all\"", std::nullopt},
      {"表/表\"", "/表"},
  };
  for (const auto& c : cases) EXPECT_EQ(LinkOnLine(c.line), c.link) << c.line;
}

TEST(MarkupTextTest, SamePageIsThePathInAnyOfTheSitesSpellings) {
  struct Case { std::string asked, answered; bool same; };
  // An empty answered address counts as the same page. The trailing slash, the case of the host,
  // port 80, a query and index.html make no difference, but the path must match whole: /spot/11/
  // is not /spot/1/.
  const Case cases[] = {
      {"http://h/spot/1/", "", true},
      {"http://h/spot/1/", "http://h/spot/1", true},
      {"http://h/spot/1", "http://H:80/spot/1/", true},
      {"http://h/spot/1/", "http://h/spot/2/", false},
      {"http://h/spot/1/", "http://h/", false},
      {"http://h/spot/1/", "http://h/spot/1/?sid=9", true},
      {"http://h/spot/1/", "http://h/spot/1/index.html", true},
      {"http://h/spot/1/", "http://h/spot/11/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SamePage(c.asked, c.answered), c.same) << c.asked << " " << c.answered;
}

TEST(MarkupTextTest, ALinkNamesItsPageInEverySpellingAndNoOtherHost) {
  // Either path is set and elsewhere is empty, or the link leads to another host and elsewhere
  // holds its full address.
  struct Case { std::string link; std::optional<std::string> path; std::string elsewhere; };
  // The port belongs to the host: 8932 on the same address counts as elsewhere.
  const std::string root = "http://127.0.0.1:8931/";
  const Case cases[] = {
      {"spot/1/", "spot/1/", ""},
      {"spot/1/?from=list", "spot/1/", ""},
      {"spot/1/#map", "spot/1/", ""},
      // EntryLink's "/host/..." for http://host/... and //host/...
      {"/127.0.0.1:8931/spot/1/", "spot/1/", ""},
      {"/127.0.0.1:8931/spot/1/?from=list", "spot/1/", ""},
      {"/other.example/spot/1/", std::nullopt, "http://other.example/spot/1/"},
      {"/127.0.0.1:8932/spot/1/", std::nullopt, "http://127.0.0.1:8932/spot/1/"},
  };
  for (const auto& c : cases) {
    const LinkedPage page = PageOfLink(root, c.link);
    EXPECT_EQ(page.path, c.path) << c.link;
    EXPECT_EQ(page.elsewhere, c.elsewhere) << c.link;
  }
  // A root with a folder of its own: host and "dir/" are both taken off, leaving the path relative
  // to the root.
  EXPECT_EQ(PageOfLink("http://h/dir/", "/h/dir/spot/1/").path, "spot/1/");
}

}  // namespace
}  // namespace korvel
