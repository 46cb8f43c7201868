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
  const Case cases[] = {
      {"<a href=\"/spot/1/\">x</a>", "/spot/1/"},
      {"<a href=\"/\">", "/"},
      {"<h2>no link</h2>", std::nullopt},  // the first "/" has no quote after it
      {"no slash \"at all\"", std::nullopt},
      {"表/表\"", "/表"},
  };
  for (const auto& c : cases) EXPECT_EQ(LinkOnLine(c.line), c.link) << c.line;
}

TEST(MarkupTextTest, SamePageIsThePathAndQueryWithOrWithoutAFinalSlash) {
  struct Case { std::string asked, answered; bool same; };
  const Case cases[] = {
      {"http://h/spot/1/", "", true},
      {"http://h/spot/1/", "http://h/spot/1", true},
      {"http://h/spot/1", "http://H:80/spot/1/", true},
      {"http://h/spot/1/", "http://h/spot/2/", false},
      {"http://h/spot/1/", "http://h/", false},
      {"http://h/spot/1/?a=1", "http://h/spot/1/?a=2", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SamePage(c.asked, c.answered), c.same) << c.asked << " " << c.answered;
}

}  // namespace
}  // namespace korvel
