// Pages a hostile or broken site may send, each through a whole run, with what
// the run makes of it. Time and memory are measured by scripts/bench, not here.
#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/encoding.h"
#include "harvest/worker.h"
#include "harvest/harvest_test_support.h"
#include "run/run_test_support.h"

namespace korvel {
namespace {

using korvel::testing::LocalServer;
using korvel::testing::ReadBytes;
using korvel::testing::ScratchDir;

struct Answer {
  int status = 200;
  std::string body;
};

// A site whose pages answer in turn: the n-th request of a path gets its n-th
// answer, the last one again after that.
class TurnSite {
 public:
  explicit TurnSite(std::map<std::string, std::vector<Answer>> pages) : pages_(std::move(pages)) {
    server_.routes().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto page = pages_.find(req.path);
      const int turn = asked_[req.path]++;
      if (page == pages_.end()) {
        res.status = 404;
        return;
      }
      const Answer& a = page->second[std::min<size_t>(turn, page->second.size() - 1)];
      res.status = a.status;
      res.set_content(a.body, "text/html; charset=utf-8");
    });
    server_.Start();
  }
  std::string Root() const { return server_.Root(); }
  int Asked(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_[path];
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::vector<Answer>> pages_;
  std::map<std::string, int> asked_;
  LocalServer server_;  // last: stops before the state its handlers use
};

const std::string kCategory = "/phonebook/ramen/13/";

std::string Framed(const std::string& lines) { return "<html>\n" + lines + "</html>\n"; }

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  out.reserve(piece.size() * static_cast<size_t>(times));
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Two municipalities with one business each: spot/1/ and spot/2/.
std::map<std::string, std::vector<Answer>> PlainSite() {
  return {
      {kCategory, {{200, CategoryPage("ramen", {{"13101", 1}, {"13102", 1}})}}},
      {"/phonebook/ramen/13101/1.html", {{200, ListingPage({"spot/1/"})}}},
      {"/phonebook/ramen/13102/1.html", {{200, ListingPage({"spot/2/"})}}},
      {"/spot/1/", {{200, DetailPage("一")}}},
      {"/spot/2/", {{200, DetailPage("二")}}},
  };
}

struct HostilePage {
  const char* name;
  std::map<std::string, std::vector<Answer>> changed;  // over PlainSite
  CsvEncoding encoding = CsvEncoding::Cp932;
  int rows = 2;
  int failed_pages = 0;
  std::vector<std::string> in_file;  // UTF-8 texts the result file holds
  std::function<void(const std::string& file_bytes)> check;
  bool all_pages = false;
  std::function<void(const RunReport&, int requests)> check_report;
  friend void PrintTo(const HostilePage& p, std::ostream* os) { *os << p.name; }
};

const HostilePage kHostilePages[] = {
    {"TwentyThousandGenreMarkers",
     {{"/spot/1/",
       {{200, Framed("<h1>一</h1>\n<dt>ジャンル</dt>\n<dt>ジャンル</dt>\n" + kPositionLine + Repeat("<dt>ジャンル</dt>\n", 19998) +
                         "<a href=\"/g/\">ラーメン</a>\n</dl>\n<th>住所</th>\n<td>町</td>\n<th>電話番号</th>\n<td>03</td>\n" +
                         "<th>マップコード</th>\n<td>1 234 567*89</td>\n")}}}},
     CsvEncoding::Cp932, 2, 0, {"\"一\",\"ジャンル\",\"ラーメン\",\"\",\"町\",\"03\""}, {}, false, {}},
    {"NewlineFlood", {{"/spot/1/", {{200, Framed("<h1>一</h1>\n" + kBelowHeading + kAddressAndMapCode + std::string(1 << 20, '\n'))}}}}, CsvEncoding::Cp932, 2, 0,
     {"\"一\""}, {}, false, {}},
    {"PostalCodeWithKana",
     {{"/spot/1/", {{200, Framed("<h1>一</h1>\n" + kBelowHeading + "<th>住所</th>\n<td>〒1さくら町1-2</td>\n<th>マップコード</th>\n<td>1 234 567*89</td>\n")}}}},
     CsvEncoding::Cp932, 2, 0, {"\"〒1さくら\",\"町1-2\""},
     [](const std::string& bytes) {
       EXPECT_EQ(Cp932ToUtf8(bytes).find("\xEF\xBF\xBD"), std::string::npos) << "the file decodes as cp932";
     },
     false, {}},
    {"PrivateUseBesideAnEmoji",
     {{"/spot/1/", {{200, DetailPage("\xEE\x80\x80")}}}, {"/spot/2/", {{200, DetailPage("\xF0\x9F\x98\x80")}}}},
     CsvEncoding::Utf8, 2, 0, {"\"\xEE\x80\x80\",\"\"", "\"\xF0\x9F\x98\x80\",\"\""}, {}, false, {}},
    {"EscapeInAName", {{"/spot/1/", {{200, DetailPage("a\x1b[31mb\x07")}}}}, CsvEncoding::Cp932, 2, 0,
     {"\"a[31mb\""},
     [](const std::string& bytes) { EXPECT_EQ(bytes.find_first_of("\x1b\x07"), std::string::npos); }, false, {}},
    {"CategoryPage403Then200",
     {{kCategory, {{403, "<h1>Forbidden</h1>\n"}, {200, CategoryPage("ramen", {{"13101", 1}, {"13102", 1}})}}}},
     CsvEncoding::Cp932, 1, 1, {"\"二\""}, {}, false, {}},
    // An empty answer is no page: tried again at once, it gives the page.
    {"EmptyCategoryPageThen200",
     {{kCategory, {{200, ""}, {200, CategoryPage("ramen", {{"13101", 1}, {"13102", 1}})}}}},
     CsvEncoding::Cp932, 2, 0, {"\"一\"", "\"二\""}, {}, false, {}},
    // The same business listed again and again is fetched and written once.
    {"OneLinkListedAThousandTimes",
     {{kCategory, {{200, CategoryPage("ramen", {{"13101", 1000}, {"13102", 1}})}}},
      {"/phonebook/ramen/13101/1.html", {{200, ListingPage(std::vector<std::string>(1000, "spot/1/"))}}}},
     CsvEncoding::Cp932, 2, 0, {"\"一\"", "\"二\""}, {}, false,
     [](const RunReport& r, int requests) {
       EXPECT_EQ(r.repeated_links_skipped, 999);
       EXPECT_EQ(requests, 5);
     }},
    // Every listing page answers with page 1 (a full page): the walk stops at
    // the first page it read before, which fails as the count names far more.
    {"NextPageLeadsBackToTheFirst",
     {{kCategory, {{200, CategoryPage("ramen", {{"13101", 500}, {"13102", 1}})}}},
      {"/phonebook/ramen/13101/1.html", {{200, ListingPage(std::vector<std::string>(20, "spot/1/"))}}},
      {"/phonebook/ramen/13101/2.html", {{200, ListingPage(std::vector<std::string>(20, "spot/1/"))}}}},
     CsvEncoding::Cp932, 2, 1, {"\"一\""}, {}, true,
     [](const RunReport& r, int requests) {
       EXPECT_EQ(r.listing_loops_stopped, 1);
       EXPECT_EQ(requests, 6);
     }},
    // One invalid byte and one zero byte cost only themselves.
    {"DamagedBytesInValues",
     {{"/spot/1/", {{200, std::string("<html>\n<h1>\xE4\xB8\x80\xFF\xE5\xBA\x97</h1>\n<p>\xE3\x81\x8B") + '\0' + "\xE3\x81\xAA</p>\n<div>\n" + kPositionLine + kAddressAndMapCode + "</html>\n"}}}},
     CsvEncoding::Cp932, 2, 0, {"\"一店\",\"かな\""}, {}, false,
     [](const RunReport& r, int) {
       EXPECT_EQ(r.damaged_values, 2);
       EXPECT_EQ(r.damaged_addresses.size(), 1u);
     }},
    // A page in Shift_JIS is a failed page, not a row of blanks.
    {"DetailPageInShiftJis",
     {{"/spot/1/", {{200, "<html>\n<h1>\x88\xEA</h1>\n<th>\x8FZ\x8F\x8A</th>\n<td>\x93\x8C\x8B\x9E</td>\n</html>\n"}}}},
     CsvEncoding::Cp932, 1, 1, {"\"二\""}, {}, false, {}},
};

class HostilePageTest : public ::testing::TestWithParam<HostilePage> {};

TEST_P(HostilePageTest, GivesItsOutcome) {
  const HostilePage& c = GetParam();
  auto pages = PlainSite();
  for (const auto& [path, answers] : c.changed) pages[path] = answers;
  TurnSite site(pages);
  ScratchDir scratch;
  RunInputs in;
  in.csv_path = scratch / "out.csv";
  in.site_root = site.Root();
  in.pause_ms = 0;
  in.site_wait_base_ms = SiteWaitBaseMs();  // the tests' short waits (test_environment.cpp)
  in.options.encoding = c.encoding;
  in.options.all_pages = c.all_pages;
  in.retry_base_ms = 1;
  in.kinds = {{1, "飲食", "ラーメン", "ramen"}};
  RecordingHost host({"13101,東京都千代田区", "13102,東京都中央区"});
  HarvestWorker worker(host, in);
  worker.Start();
  worker.WaitFor();

  EXPECT_EQ(host.report.rows_written, c.rows);
  EXPECT_EQ(host.report.failed_pages, c.failed_pages);
  EXPECT_FALSE(host.report.file_error);
  const std::string bytes = ReadBytes(in.csv_path);
  const std::string text = c.encoding == CsvEncoding::Utf8 ? bytes : Cp932ToUtf8(bytes);
  for (const std::string& expected : c.in_file) EXPECT_NE(text.find(expected), std::string::npos) << expected;
  if (c.check) c.check(bytes);
  if (c.check_report) c.check_report(host.report, host.report.requests);
}

INSTANTIATE_TEST_SUITE_P(Pages, HostilePageTest, ::testing::ValuesIn(kHostilePages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvel
