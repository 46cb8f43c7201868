// What makes an answer one of the site's pages: its frame, then its kind. A
// page of one kind passes only its own recogniser; a notice, a login form or
// an access-limit page passes none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "site/page_check.h"
#include "site/site_pages.h"

namespace korvel {
namespace {

struct FrameCase {
  const char* name;
  std::string body;
  PageProblem problem;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

const std::string kLongMiddle(64 * 1024, 'x');

const FrameCase kFrameCases[] = {
    {"Whole", "<!DOCTYPE html>\n<html lang=\"ja\">\n<p>x</p>\n</html>\n", PageProblem::None},
    {"UpperCase", "<HTML>\n<p>x</p>\n</Html>", PageProblem::None},
    {"LongPage", "<html>\n" + kLongMiddle + "\n</html>\n", PageProblem::None},
    {"BlankAndZerosBeforeTheFrame", std::string("\0\0 \r\n\t", 6) + "<html>\n</html>", PageProblem::None},
    {"Empty", "", PageProblem::Empty},
    {"BlanksAndZeros", std::string(" \n\0\t\0", 5), PageProblem::Empty},
    {"CutBeforeItsEnd", "<html>\n<p>x</p>\n", PageProblem::NoFrame},
    {"NoOpening", "<p>x</p>\n</html>", PageProblem::NoFrame},
    // The frame's tags stand near the ends; deep inside a page they are text of it.
    {"ClosingTagFarFromTheEnd", "<html>\n</html>\n" + kLongMiddle, PageProblem::NoFrame},
    {"OpeningTagFarFromTheStart", kLongMiddle + "<html>\n</html>\n", PageProblem::NoFrame},
    // Shift_JIS: damaged on most lines that are not ASCII, far apart in a long page.
    {"OtherEncoding",
     "<html>\n<h1>\x88\xEA</h1>\n" + kLongMiddle + "\n<th>\x8FZ\x8F\x8A</th>\n<td>\x93\x8C\x8B\x9E</td>\n</html>\n",
     PageProblem::OtherEncoding},
    {"TwoDamagedLinesAmongMany",
     "<html>\n<p>\xFF</p>\n<p>\xE4\xB8</p>\n<p>一</p>\n<p>二三</p>\n" + kLongMiddle + "\n</html>\n", PageProblem::None},
    {"ThreeDamagedLinesAmongFive",
     "<html>\n<p>\xFF</p>\n<p>\xE4\xB8</p>\n<p>\x80z</p>\n<p>一</p>\n<p>二</p>\n</html>\n", PageProblem::OtherEncoding},
};

class FrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameTest, TellsAPageFromWhatCannotBeOne) { EXPECT_EQ(CheckPage(GetParam().body), GetParam().problem); }

INSTANTIATE_TEST_SUITE_P(Bodies, FrameTest, ::testing::ValuesIn(kFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

enum Kinds : unsigned { kNone = 0, kCategory = 1, kListing = 2, kDetail = 4 };

struct KindCase {
  const char* name;
  std::vector<std::string> lines;
  unsigned kinds;  // the recognisers it passes
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

const KindCase kKindCases[] = {
    {"CategoryWithMunicipalities",
     {"<ul>", "  <li class=\"list-3\"><a href=\"/phonebook/ramen/13101/1.html\">千代田区</a>（3）</li>", "</ul>"},
     kCategory},
    {"CategoryWithOnlyItsClosingHeading",
     {"<p class=\"no-result\">該当するスポットは見つかりませんでした。</p>", "<h2 class=\"t\">東京都の ラーメン 人気スポット</h2>"},
     kCategory},
    // Numbered rows with their links are both a small category's list and a listing.
    {"NumberedRowsWithLinks", {"<td class=\"table-num-bg\">1</td>", "<td>", "<a href=\"/spot/1/\">x</a>"},
     kCategory | kListing},
    {"ListingWithoutEntries", {"<table>", "<tr><th>No.</th></tr>", "</table>", "", "<form action=\"/phonebook/\">"},
     kListing},
    {"NumberedRowWithoutItsLink", {"<td class=\"table-num-bg\">1</td>", "<td>", "no link"}, kCategory},
    {"Detail", {"<h1 class=\"spot-name\">店</h1>", "<p>みせ</p>", "<th scope=\"row\">住所</th>", "<td>東京都</td>"},
     kDetail},
    {"DetailWithOnlyItsMapCode", {"<h1>店</h1>", "<th>マップコード</th>", "<td>1 2</td>"}, kDetail},
    {"TitleWithoutRows", {"<h1>店</h1>", "<th>電話番号</th>", "<td>03</td>"}, kNone},
    {"RowsWithoutTitle", {"<h2>店</h2>", "<th>住所</th>", "<td>東京都</td>"}, kNone},
    {"MaintenanceNotice", {"<h1 class=\"page-title\">メンテナンス中</h1>", "<p>しばらくお待ちください。</p>"}, kNone},
    {"LoginForm",
     {"<h1>ログイン</h1>", "<form class=\"login-form\" action=\"/login/\" method=\"post\">", "<input name=\"id\">",
      "</form>"},
     kNone},
    {"LoginFormAfterATableAndText",
     {"<table>", "</table>", "<p>ログインしてください。</p>", "<form action=\"/login/\">", "</form>"}, kNone},
    {"AccessLimit", {"<h1>アクセスが制限されています</h1>", "<li class=\"side\"><a href=\"/\">x</a></li>"}, kNone},
};

class KindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(KindTest, PassesOnlyTheRecognisersOfItsKind) {
  const KindCase& c = GetParam();
  const PageLines lines(c.lines);
  EXPECT_EQ(IsPageOfKind(lines, PageKind::Category), (c.kinds & kCategory) != 0);
  EXPECT_EQ(IsPageOfKind(lines, PageKind::Listing), (c.kinds & kListing) != 0);
  EXPECT_EQ(IsPageOfKind(lines, PageKind::Detail), (c.kinds & kDetail) != 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, KindTest, ::testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvel
