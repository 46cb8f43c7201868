// The line markers and the cutting of codes and names, on small pages made to
// show each rule.
#include "maint_test_support.h"
#include "refresh/area_refresh.h"
#include "refresh/category_refresh.h"
#include "site/site_pages.h"

namespace korvel::testing {
namespace {

// Pins down which lines of a page become rows and what is cut out of them. The fixture empties
// both tables and serves 47 blank address pages, so rows found after a run come from what the test
// itself put in place. Pages mix lines that must give a row with near misses that must not, and
// the expected lists show which is which. The last test calls the two cutting functions directly,
// without site or database.
class RefreshMarkers : public ::testing::Test {
 protected:
  void SetUp() override {
    Exec(scratch_.db_file(), "DELETE FROM T02_CITY; DELETE FROM T03_CATEGORY");
    for (int n = 1; n <= 47; ++n) site_.SetPage("/address/" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "/", "");
  }
  RefreshHarness Harness() { return RefreshHarness(scratch_.db_file(), site_.Root()); }

  ScratchDb scratch_;
  FixtureSite site_;
};

TEST_F(RefreshMarkers, CategoryRowsFollowTheGenreAndKindLines) {
  // The heading marker is matched with its case, so the upper-case one gives nothing, but it may
  // be indented and carry attributes. The path in the link is matched in any case. A heading
  // without a link is no genre, while a link with empty text still is one, with an empty name.
  site_.SetPage("/phonebook/",
                "<h2><a href=\"/phonebook/first/\">First line, never examined</a></h2>\n"
                "<H2><a href=\"/phonebook/upper/\">Upper-case heading</a></H2>\n"
                "  <h2 class=\"genre\"><a href=\"/PHONEBOOK/g1/\">ジャンル'1</a></h2>\n"
                "<h2 class=\"section-title\">見出しだけ</h2>\n"
                "<h2><a href=\"/PhoneBook/g2/\"></a></h2>\n");
  // The item marker needs lower case, class list-3 and the quotes around it. Only k1a and k1b
  // qualify.
  site_.SetPage("/phonebook/g1/",
                "<li class=\"list-3\"><a href=\"/phonebook/k0/\">First line, never examined</a></li>\n"
                "<li class=\"list-2\"><a href=\"/phonebook/k1x/\">Not a kind</a></li>\n"
                "\t<li class=\"list-3\"><a href=\"/PHONEBOOK/k1a/\">O'Brien</a></li>\n"
                "<LI class=\"list-3\"><a href=\"/phonebook/k1y/\">Upper-case item</a></LI>\n"
                "<li class=\"list-3\"><a href=\"/phonebook/k1b/\"><b>カレー</b> </a></li>\n"
                "<li class=list-3><a href=\"/phonebook/k1z/\">Class without quotes</a></li>\n");
  // A control character in a name never reaches the database.
  site_.SetPage("/phonebook/g2/", "\n<li class=\"list-3\"><a href=\"/phonebook/k2a/\">k2a\x1b[1m</a></li>");
  RefreshHarness harness = Harness();

  const RefreshResult result = harness.Run(RefreshCategories);

  ASSERT_TRUE(result.committed);
  // Kinds come directly after their genre. Tags and outer blanks are cut from カレー, and from k2a's
  // name only the escape character goes, so the printable "[1m" after it stays.
  EXPECT_EQ(Rows(scratch_.db_file(), kCategoryRows),
            (std::vector<std::string>{"g1|ジャンル'1", "k1a|O'Brien", "k1b|カレー", "g2|", "k2a|k2a[1m"}));
  // The genre pages are asked for in lower case although the links say PHONEBOOK and PhoneBook:
  // only the code is taken from a link. The rejected "upper" heading causes no request.
  EXPECT_EQ(site_.Requests(), (std::vector<std::string>{"/phonebook/", "/phonebook/g1/", "/phonebook/g2/"}));
  EXPECT_EQ(harness.statuses,
            (std::vector<std::string>{"1カテゴリ情報 取得中...", "2カテゴリ情報 取得中...", ""}));
  EXPECT_EQ(result.rows_inserted, 5);
  EXPECT_EQ(result.pages_fetched, 3);
}

// A page that names nothing (a changed or broken site) would empty the table.
TEST_F(RefreshMarkers, AnIndexWithoutGenresKeepsTheTableAndClearsTheStatus) {
  site_.SetPage("/phonebook/", "<html>\n<p>nothing</p>\n");
  // A row that would be lost if the emptied table were committed.
  Exec(scratch_.db_file(), "INSERT INTO T03_CATEGORY (CatCode, CatName) VALUES ('old', 'x')");
  const std::vector<std::string> before = Rows(scratch_.db_file(), kCategoryRows);
  RefreshHarness harness = Harness();

  const RefreshResult result = harness.Run(RefreshCategories);

  EXPECT_FALSE(result.committed);
  EXPECT_TRUE(result.read_nothing);
  EXPECT_EQ(Rows(scratch_.db_file(), kCategoryRows), before);
  // The genre counter never appears, because no genre was found; the clearing text is still sent.
  EXPECT_EQ(harness.statuses, std::vector<std::string>{""});
}

// The refresh reads the page's UTF-8 as it is: a name is stored whole, also
// with characters cp932 cannot hold, and a line of damaged bytes names no row,
// so nothing but sound UTF-8 reaches the database.
TEST_F(RefreshMarkers, NamesAreStoredAsThePageGivesThemAndDamagedLinesAreLeftOut) {
  site_.SetPage("/phonebook/", "<html>\n<h2><a href=\"/phonebook/g1/\">𠮷野家の鷗</a></h2>\n");
  // The bytes ff and fe cannot occur in UTF-8, so the k1 line is dropped. The damage counts per
  // line: k2 on the next line is still read. Its entity is stored as written, not decoded.
  site_.SetPage("/phonebook/g1/",
                "<html>\n"
                "<li class=\"list-3\"><a href=\"/phonebook/k1/\">\xff\xfe</a></li>\n"
                "<li class=\"list-3\"><a href=\"/phonebook/k2/\">北&amp;町ラーメン</a></li>\n");
  RefreshHarness harness = Harness();

  const RefreshResult result = harness.Run(RefreshCategories);

  ASSERT_TRUE(result.committed);
  EXPECT_EQ(Rows(scratch_.db_file(), kCategoryRows),
            (std::vector<std::string>{"g1|𠮷野家の鷗", "k2|北&amp;町ラーメン"}));
}

TEST_F(RefreshMarkers, MunicipalityRowsFollowTheMarkerAndLinkLines) {
  // A marker makes the next line a candidate, which needs an /address/ link in any case and a
  // usable name. 01103 and 01104 fail because the name contains a non-breaking space entity, 01107
  // because it is blank, 01106 for want of the link. 01105 passes although the rest of a tag
  // stands before its link.
  site_.SetPage("/address/01/",
                "<span class=\"rb\">\n"  // the first line is examined like any other
                "<a href=\"/address/01101/\">一番町</a>\n"
                "<SPAN class=\"rb\">\n"
                "<a href=\"/address/01199/\">Upper-case marker</a>\n"
                "<span class=\"rb\">\n"
                "<a href=\"/ADDRESS/01102/\" data-list=\"/address/\">O'Town</a>\n"
                "<span class=\"rb\">\n"
                "<a href=\"/address/01103/\">&nbsp;</a>\n"
                "<span class=\"rb\">\n"
                "<a href=\"/address/01104/\">北&nbsp;町</a>\n"
                "<span class=\"rb\">\n"
                "<a href=\"/city/01106/\">No address link</a>\n"
                "<span class=\"rb\">\n"
                "<a href=\"/address/01107/\"> </a>\n"
                "<span class=\"rb\">\n"
                "  class=\"x\"><a href=\"/address/01105/\">残り町</a>\n"
                "<span class=\"rb\">");  // a marker on the last line adds nothing
  // A second filled page shows that the area number follows the page: 13 here, 1 above.
  site_.SetPage("/address/13/", "<span class=\"rb\">\n<a href=\"/address/13101/\">千代田区</a>\n");
  RefreshHarness harness = Harness();

  const RefreshResult result = harness.Run(RefreshAreas);

  ASSERT_TRUE(result.committed);
  EXPECT_EQ(Rows(scratch_.db_file(), kCityRows),
            (std::vector<std::string>{"1|01101|一番町", "1|01102|O'Town", "1|01105|残り町", "13|13101|千代田区"}));
  const std::vector<std::string> requests = site_.Requests();
  // Blank pages are no failure: all 47 are fetched, and the rows of two pages are enough to
  // commit.
  ASSERT_EQ(requests.size(), 47u);
  EXPECT_EQ(requests.front(), "/address/01/");
  // Index 8 is page 9, the last one that needs a leading zero.
  EXPECT_EQ(requests[8], "/address/09/");
  EXPECT_EQ(requests.back(), "/address/47/");
  EXPECT_EQ(harness.statuses.back(), "47/47 取得中...");
}

// Both functions take the text from the first slash to the next quote, drop the slashes and their
// own path word in any case, and trim the ends. "/phonebook/ramen/" gives "ramen" as a category
// code but "phonebookramen" as a city code, because the other function's word stays. Inner blanks
// are kept, as in "phonebook sp". Without a slash followed by a quote the code is empty.
TEST(CutCodes, CodesAreCutBetweenTheFirstSlashAndTheNextQuote) {
  struct Case {
    const char* line;
    const char* category_code;
    const char* city_code;
  } cases[] = {
      {"<a href=\"/phonebook/ramen/\">x</a>", "ramen", "phonebookramen"},
      {"<a href=\"/address/01101/\">x</a>", "address01101", "01101"},
      {"<a href=\"/Address/01101/\">x</a>", "Address01101", "01101"},
      {"<h2>no link</h2>", "", ""},  // the first "/" has no quote after it
      {"no slash \"at all\"", "", ""},
      {"<a href=\"/ phonebook/ sp /\">", "sp", "phonebook sp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutCategoryCode(c.line), c.category_code) << c.line;
    EXPECT_EQ(CutCityCode(c.line), c.city_code) << c.line;
  }
}

}  // namespace
}  // namespace korvel::testing
