#include "harvest/detail_scan.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harvest/result_file.h"
#include "harvest/run_context.h"
#include "harvest_test_support.h"

namespace korvel {
namespace {

using testing::Lines;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::TestSite;
using testing::WriteBytes;

const std::string kPageAddress = "https://example.jp/spot/13101-0042/";

std::string Fixture() { return ReadBytes(std::string(KORVEL_TEST_DATA) + "/detail_page.html"); }

// The fixture's row.
ResultRow ExpectedRow(const std::string& address = kPageAddress) {
  return {
      "Café 北斗 本店",
      "かふぇ ほくと ほんてん",
      "ラーメン、つけ麺、中華料理",
      "〒100-0005",
      "東京都千代田区丸の内1-9-1(丸の内ビル Ｂ1Ｆ)",
      "03-1234-5678",
      "東京駅、大手町駅",
      "東京駅から直線距離で240m",
      "海抜3m",
      "35.6812360",
      "139.7671250",
      "1 234 567*89",
      address,
  };
}

// The fixture's row as a cp932 file holds it, byte for byte.
std::string ExpectedCp932Line() {
  const char* const values[] = {
      "Caf? \x96k\x93l \x96{\x93X",  // Caf? 北斗 本店
      "\x82\xA9\x82\xD3\x82\xA5 \x82\xD9\x82\xAD\x82\xC6 \x82\xD9\x82\xF1\x82\xC4\x82\xF1",  // かふぇ ほくと ほんてん
      "\x83\x89\x81[\x83\x81\x83\x93\x81" "A\x82\xC2\x82\xAF\x96\xCB\x81" "A\x92\x86\x89\xD8\x97\xBF\x97\x9D",  // ラーメン、つけ麺、中華料理
      "\x81\xA7" "100-0005",  // 〒100-0005
      "\x93\x8C\x8B\x9E\x93s\x90\xE7\x91\xE3\x93" "c\x8B\xE6\x8A\xDB\x82\xCC\x93\xE0" "1-9-1(\x8A\xDB\x82\xCC\x93"
      "\xE0\x83r\x83\x8B \x82" "a1\x82" "e)",  // 東京都千代田区丸の内1-9-1(丸の内ビル Ｂ1Ｆ)
      "03-1234-5678",
      "\x93\x8C\x8B\x9E\x89w\x81" "A\x91\xE5\x8E\xE8\x92\xAC\x89w",  // 東京駅、大手町駅
      "\x93\x8C\x8B\x9E\x89w\x82\xA9\x82\xE7\x92\xBC\x90\xFC\x8B\x97\x97\xA3\x82\xC5" "240m",  // 東京駅から直線距離で240m
      "\x8A" "C\x94\xB2" "3m",  // 海抜3m
      "35.6812360",
      "139.7671250",
      "1 234 567*89",
  };
  std::string line;
  for (const char* value : values) line += "\"" + std::string(value) + "\",";
  return line + "\"" + kPageAddress + "\",\r\n";
}

size_t IndexOf(const std::vector<std::string>& lines, const std::string& text) {
  const auto it = std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& l) { return l.find(text) != std::string::npos; });
  EXPECT_NE(it, lines.end()) << text;
  return static_cast<size_t>(it - lines.begin());
}

void ReplaceIn(std::string& line, const std::string& from, const std::string& to) {
  for (size_t p; (p = line.find(from)) != std::string::npos;) line.replace(p, from.size(), to);
}

TEST(DetailScanTest, FixtureGivesEveryValue) {
  const ResultRow row = ScanDetailPage(Lines(Fixture()), kPageAddress);
  EXPECT_EQ(row, ExpectedRow());
  EXPECT_EQ(ResultFile::FormatRow(row, CsvEncoding::Cp932), ExpectedCp932Line());
}

struct Mutation {
  const char* name;
  std::function<void(std::vector<std::string>&)> change_page;
  std::function<void(ResultRow&)> change_row;  // from the fixture's row
  bool stop = false;
  friend void PrintTo(const Mutation& m, std::ostream* os) { *os << m.name; }
};

void KeepOnly(ResultRow& row, std::initializer_list<int> columns) {
  ResultRow kept;
  for (int c : columns) kept[c] = row[c];
  kept[12] = row[12];
  row = kept;
}

const std::string kHeading = "<h1 class=\"spot-name\">";

const Mutation kMutations[] = {
    {"MapCodeAbovePhone",
     [](auto& l) {
       const size_t map = IndexOf(l, "<th>マップコード</th>");
       const std::vector<std::string> rows(l.begin() + map - 1, l.begin() + map + 3);
       l.erase(l.begin() + map - 1, l.begin() + map + 3);
       l.insert(l.begin() + IndexOf(l, "<th>電話番号</th>") - 1, rows.begin(), rows.end());
     },
     [](auto& r) { r[5] = ""; }},
    {"HeadingOnLastLine", [](auto& l) { l.resize(IndexOf(l, kHeading) + 1); },
     [](auto& r) { KeepOnly(r, {0}); }},
    {"HeadingThirdFromEnd", [](auto& l) { l.resize(IndexOf(l, kHeading) + 3); },
     [](auto& r) { KeepOnly(r, {0, 1}); }},
    {"PositionWithoutAmpersand", [](auto& l) { ReplaceIn(l[IndexOf(l, "spot-map")], "&amp;", ";"); },
     [](auto& r) { r[9] = r[10] = ""; }},
    {"PositionWithoutComma", [](auto& l) { ReplaceIn(l[IndexOf(l, "spot-map")], ",", " "); },
     [](auto& r) { r[9] = r[10] = ""; }},
    {"StationBlockNotClosed",
     [](auto& l) {
       l.resize(IndexOf(l, "大手町駅") + 1);
       l.push_back("            <a href=\"/station/nijubashimae/\">二重橋前駅</a>");
     },
     [](auto& r) { KeepOnly(r, {0, 1, 2, 3, 4, 6, 9, 10}); }},
    {"AddressWithoutPostalMark",
     [](auto& l) { l[IndexOf(l, "<BR>")] = "<td>東京都千代田区丸の内１－９‐１</td>"; },
     [](auto& r) {
       r[3] = "";
       r[4] = "東京都千代田区丸の内1-9-1";
     }},
    {"AddressWithOnlyMarkAndCode", [](auto& l) { l[IndexOf(l, "<BR>")] = "<td>〒100-0005</td>"; },
     [](auto& r) { r[4] = "〒100-0005"; }},
    {"ReadingFallback", [](auto& l) { l[IndexOf(l, "spot-kana")] = "<p class=\"spot-kana\"> </p>"; },
     [](auto& r) { r[1] = "かふぇ　ほくと"; }},
    // A damaged byte costs only itself.
    {"DamagedBytesInAValueLine", [](auto& l) { l[IndexOf(l, "03-1234-5678")] += "\xE3\x81"; }, [](auto&) {}},
    // A list item that is only damaged bytes leaves no separator behind, first or last.
    {"DamagedOnlyListItems",
     [](auto& l) {
       l.insert(l.begin() + IndexOf(l, "中華料理") + 1, "        <a href=\"/phonebook/x/\">\xE3\x81</a>");
       l.insert(l.begin() + IndexOf(l, "/phonebook/ramen/"), "        <a href=\"/phonebook/y/\">\x80</a>");
       l.insert(l.begin() + IndexOf(l, "大手町駅") + 1, "            <a href=\"/station/z/\">\xF0\x9F</a>");
     },
     [](auto&) {}},
    {"StopRequest", [](auto&) {}, [](auto& r) { r[2] = r[6] = ""; }, true},
    {"NoMarkers",
     [](auto& l) {
       std::erase_if(l, [](const std::string& line) {
         const auto p = line.find_first_not_of(" ");
         return p != std::string::npos &&
                (line.compare(p, 3, "<h1") == 0 || line.compare(p, 3, "<dt") == 0 || line.compare(p, 3, "<th") == 0);
       });
     },
     [](auto& r) { KeepOnly(r, {}); }},
};

class DetailMutationTest : public ::testing::TestWithParam<Mutation> {};

TEST_P(DetailMutationTest, GivesTheExpectedRow) {
  const Mutation& m = GetParam();
  std::vector<std::string> lines = Lines(Fixture());
  m.change_page(lines);
  ResultRow expected = ExpectedRow();
  m.change_row(expected);
  std::atomic<bool> stop{m.stop};
  EXPECT_EQ(ScanDetailPage(lines, kPageAddress, &stop), expected);
}

// The values whose items were only damaged bytes still count as damaged.
TEST(DetailScanTest, DamagedOnlyListItemsAreCountedAndDropped) {
  std::vector<std::string> lines = Lines(Fixture());
  lines.insert(lines.begin() + IndexOf(lines, "中華料理") + 1, "<a href=\"/phonebook/x/\">\xE3\x81</a>");
  lines.insert(lines.begin() + IndexOf(lines, "大手町駅") + 1, "<a href=\"/station/z/\">\x80</a>");
  int damaged = 0;
  const ResultRow row = ScanDetailPage(lines, kPageAddress, nullptr, &damaged);
  EXPECT_EQ(damaged, 2);
  EXPECT_EQ(row[2], "ラーメン、つけ麺、中華料理");
  EXPECT_EQ(row[6], "東京駅、大手町駅");
}

INSTANTIATE_TEST_SUITE_P(Pages, DetailMutationTest, ::testing::ValuesIn(kMutations),
                         [](const auto& info) { return std::string(info.param.name); });

class HarvestDetailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(file_.Open(dir_ / "out.csv"), std::nullopt);
    ctx_.config.result_file = &file_;
    ctx_.config.site_root = site_.Root();
    ctx_.config.pause_ms = 0;
    ctx_.config.retry_base_ms = 20;  // the tests' short waits
    ctx_.config.site_wait_base_ms = 50;
  }
  std::string Written() {
    EXPECT_EQ(file_.Close(), std::nullopt);
    return ReadBytes(dir_ / "out.csv");
  }

  ScratchDir dir_;
  TestSite site_;
  ResultFile file_;
  RunContext ctx_;
};

TEST_F(HarvestDetailTest, AppendsThePageRowAndCountsIt) {
  site_.SetPage("/spot/13101-0042/", Fixture());
  HarvestDetail(ctx_, "spot/13101-0042/");
  EXPECT_EQ(ctx_.counters.rows_written, 1);
  EXPECT_EQ(Written(), ResultFile::HeaderLine() + "\r\n" +
                           ResultFile::FormatRow(ExpectedRow(site_.Root() + "spot/13101-0042/")));
}

TEST_F(HarvestDetailTest, EmptyPageGivesNoRow) {
  site_.SetPage("/spot/empty/", "");
  HarvestDetail(ctx_, "spot/empty/");
  EXPECT_EQ(ctx_.counters.rows_written, 0);
  EXPECT_EQ(ctx_.counters.failed_downloads, 1);
  EXPECT_EQ(Written(), ResultFile::HeaderLine() + "\r\n");
}

// An earlier page must not become this entry's row.
TEST_F(HarvestDetailTest, FailedDownloadDoesNotReuseTheOldPage) {
  site_.SetPage("/spot/13101-0042/", Fixture());
  HarvestDetail(ctx_, "spot/13101-0042/");
  const std::string first_row = ResultFile::FormatRow(ExpectedRow(site_.Root() + "spot/13101-0042/"));
  ctx_.counters.rows_written = 0;
  ctx_.config.site_root = "http://127.0.0.1:1/";
  HarvestDetail(ctx_, "spot/13101-0042/");
  EXPECT_EQ(ctx_.counters.rows_written, 0);
  EXPECT_EQ(ctx_.counters.failed_downloads, 1);
  ASSERT_EQ(ctx_.counters.failed_pages.size(), 1u);
  EXPECT_EQ(ctx_.counters.failed_pages[0].failure.kind, PageFailureKind::Download);
  EXPECT_EQ(ctx_.counters.failed_pages[0].failure.download.kind, DownloadError::Refused);
  EXPECT_EQ(Written(), ResultFile::HeaderLine() + "\r\n" + first_row);
}

TEST_F(HarvestDetailTest, WriteFailureStopsTheRun) {
  site_.SetPage("/spot/1/", Fixture());
  ASSERT_EQ(file_.Close(), std::nullopt);
  HarvestDetail(ctx_, "spot/1/");
  EXPECT_EQ(ctx_.counters.rows_written, 0);
  EXPECT_TRUE(ctx_.counters.write_failed);
  ASSERT_TRUE(ctx_.counters.write_error.has_value());
  EXPECT_EQ(ctx_.counters.write_error->kind, platform::FileFailureKind::NotOpen);
  EXPECT_TRUE(ctx_.StopRequested());
}

}  // namespace
}  // namespace korvel
