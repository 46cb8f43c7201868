// Market counts and repeat harvests with korvel-cli against the demo site,
// checked at the site's request log.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo/demo_test_support.h"
#include "harvest/harvest_test_support.h"
#include "harvest/result_file.h"

namespace korvel {
namespace {

using testing::CommandResult;
using testing::DemoSite;
using testing::Lines;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;

class RepeatHarvestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "prog" / "db");
    std::filesystem::copy_file(std::string(KORVEL_BIN_DIR) + "/korvel-cli", dir_ / "prog" / "korvel-cli");
    std::filesystem::copy_file(testing::ShippedDb(), dir_ / "prog" / "db" / "krv_data.db");
  }
  CommandResult Cli(const std::string& command, const std::string& args, const DemoSite& site) {
    return RunCommand("'" + (dir_ / "prog" / "korvel-cli").string() + "' " + command + " --pause 0 --site " +
                      site.Root() + " " + args + " 2>'" + (dir_ / "err.txt").string() + "'");
  }
  std::string Errors() { return ReadBytes(dir_ / "err.txt"); }
  // A demo site of the given edition that logs its requests to a file of its own.
  std::unique_ptr<DemoSite> Site(int edition, const std::string& log) {
    demo::ServerOptions options;
    options.edition = edition;
    options.log_file = dir_ / log;
    return std::make_unique<DemoSite>(options);
  }
  // The paths the site was asked for, in order.
  std::vector<std::string> Requests(const std::string& log) {
    std::vector<std::string> paths;
    for (const auto& line : Lines(ReadBytes(dir_ / log))) paths.push_back(line.substr(0, line.find('\t')));
    return paths;
  }

  ScratchDir dir_;
};

// Every kind of business in a large and a small prefecture: the small one
// has kinds whose category page lists the businesses themselves (an
// approximate count for each of its municipalities).
TEST_F(RepeatHarvestTest, CountsGiveEachPairTheCategoryPageCountFromOnePagePerPrefectureAndKind) {
  const auto site = Site(1, "log.txt");
  const demo::SiteModel& model = site->model();
  const demo::SiteData& data = site->data();
  std::string genres;
  for (const auto& genre : data.genres) genres += " --genre " + genre.code;
  const auto r = Cli("counts", "--prefs 13 32" + genres + " --out '" + (dir_ / "counts.csv").string() + "'", *site);
  ASSERT_EQ(r.exit_code, 0) << Errors();

  std::vector<std::string> expected_requests;
  for (const char* pref : {"13", "32"})
    for (const auto& kind : data.kinds) expected_requests.push_back("/phonebook/" + kind.code + "/" + pref + "/");
  std::vector<std::string> requests = Requests("log.txt");
  std::sort(requests.begin(), requests.end());
  std::sort(expected_requests.begin(), expected_requests.end());
  EXPECT_EQ(requests, expected_requests);

  // The CSV: a header, a row per municipality (code, name, a count per kind, total), the totals.
  const std::vector<std::string> rows = Lines(Cp932ToUtf8(ReadBytes(dir_ / "counts.csv")));
  size_t row = 1, approximate = 0;
  std::vector<int> kind_totals(data.kinds.size(), 0);
  for (int area_id : {13, 32}) {
    const int area = data.FindArea(area_id);
    for (int city : data.areas[area].cities) {
      ASSERT_LT(row, rows.size());
      std::string expected = "\"" + data.cities[city].code + "\",\"" + data.areas[area].name + data.cities[city].name + "\"";
      int total = 0;
      bool any_approximate = false;
      for (int kind = 0; kind < int(data.kinds.size()); ++kind) {
        const bool direct = model.ListsSpotsDirectly(area, kind);
        const int count = direct ? model.PrefectureTotal(area, kind) : model.Count(city, kind);
        expected += ",\"" + std::string(direct ? "約" : "") + std::to_string(count) + "\"";
        total += count;
        any_approximate = any_approximate || direct;
        approximate += direct;
        // An approximate count is the prefecture's: it enters the kind's total once.
        if (!direct || city == data.areas[area].cities.front()) kind_totals[kind] += count;
      }
      expected += ",\"" + std::string(any_approximate ? "約" : "") + std::to_string(total) + "\"\r";
      EXPECT_EQ(rows[row], expected);
      ++row;
    }
  }
  EXPECT_GT(approximate, 0u);
  ASSERT_EQ(rows.size(), row + 1);
  int all = 0;
  for (int t : kind_totals) all += t;
  EXPECT_NE(rows[row].find("\"\",\"合計\",\"" + std::to_string(kind_totals[0])), std::string::npos) << rows[row];
  EXPECT_NE(rows[row].find(std::to_string(all) + "\"\r"), std::string::npos) << rows[row];
}

// Rows of a result file by the site path of their detail page (the roots of
// two demo sites differ in their port), in file order.
std::vector<std::pair<std::string, std::string>> RowsByPath(const std::string& csv, const std::string& root) {
  std::vector<std::pair<std::string, std::string>> rows;
  const std::vector<std::string> lines = Lines(csv);
  for (size_t i = 1; i < lines.size(); ++i) {
    const size_t at = lines[i].rfind(root);
    EXPECT_NE(at, std::string::npos) << lines[i];
    const std::string path = lines[i].substr(at + root.size(), lines[i].size() - at - root.size() - 3);  // ",\r
    std::string row = lines[i];
    row.replace(at, root.size(), "{ROOT}");
    rows.emplace_back(path, row);
  }
  return rows;
}

size_t DetailRequests(const std::vector<std::string>& paths, size_t from) {
  size_t n = 0;
  for (size_t i = from; i < paths.size(); ++i) n += paths[i].rfind("/spot/", 0) == 0;
  return n;
}

const std::string kSelection =
    " --pref 13 --city 千代田区 --city 中央区 --city 港区 --city 新宿区 --kind ramen --kind sushi --kind cafe";

TEST_F(RepeatHarvestTest, ARepeatOnTheSameEditionDownloadsNoDetailPage) {
  const auto site = Site(1, "log.txt");
  const std::string first = (dir_ / "first.csv").string(), again = (dir_ / "again.csv").string();
  const auto r1 = Cli("harvest", "--out '" + first + "'" + kSelection, *site);
  ASSERT_EQ(r1.exit_code, 0) << Errors();
  const size_t rows = RowsByPath(ReadBytes(first), site->Root()).size();
  ASSERT_GT(rows, 20u);
  const size_t before = Requests("log.txt").size();

  const auto r2 = Cli("harvest", "--out '" + again + "' --skip-known '" + first + "'" + kSelection, *site);
  EXPECT_EQ(r2.exit_code, 1) << Errors();  // nothing new
  EXPECT_NE(r2.out.find("rows: 0\nskipped known: " + std::to_string(rows) + "\n"), std::string::npos) << r2.out;
  EXPECT_EQ(DetailRequests(Requests("log.txt"), before), 0u);
  EXPECT_EQ(ReadBytes(again), ResultFile::HeaderLine() + "\r\n");
}

TEST_F(RepeatHarvestTest, ARepeatOnTheNextEditionWritesExactlyTheNewBusinesses) {
  const std::string first = (dir_ / "first.csv").string(), full = (dir_ / "full.csv").string(),
                    fresh = (dir_ / "new.csv").string();
  const auto old_site = Site(1, "old.txt");
  ASSERT_EQ(Cli("harvest", "--out '" + first + "'" + kSelection, *old_site).exit_code, 0) << Errors();
  const auto site = Site(2, "log.txt");
  ASSERT_EQ(Cli("harvest", "--out '" + full + "'" + kSelection, *site).exit_code, 0) << Errors();
  const size_t before = Requests("log.txt").size();
  const auto r = Cli("harvest", "--out '" + fresh + "' --skip-known '" + first + "'" + kSelection, *site);
  ASSERT_EQ(r.exit_code, 0) << Errors();

  std::set<std::string> known;
  for (const auto& [path, row] : RowsByPath(ReadBytes(first), old_site->Root())) known.insert(path);
  std::vector<std::pair<std::string, std::string>> expected;
  for (const auto& entry : RowsByPath(ReadBytes(full), site->Root()))
    if (!known.count(entry.first)) expected.push_back(entry);
  const auto written = RowsByPath(ReadBytes(fresh), site->Root());
  EXPECT_GT(written.size(), 0u);
  EXPECT_EQ(written, expected);
  // Only the new businesses' detail pages were downloaded.
  EXPECT_EQ(DetailRequests(Requests("log.txt"), before), written.size());
}

// Only a regular result file is an earlier file: anything else is refused
// before any request, naming the file and why, without reading more of it
// than a header or one row's bound; the result file is left as it was.
TEST_F(RepeatHarvestTest, SkipKnownRefusesFilesThatAreNoEarlierResult) {
  const auto site = Site(1, "log.txt");
  const std::string out = (dir_ / "out.csv").string();
  const std::string header = ResultFile::HeaderLine() + "\r\n";
  testing::WriteBytes(out, header);
  testing::WriteBytes(dir_ / "other.csv", "a,b\r\n");
  testing::WriteBytes(dir_ / "zeros.csv", std::string(1 << 20, '\0'));
  testing::WriteBytes(dir_ / "endless row.csv", header + "\"" + std::string((64 << 20) + 1, 'a'));
  std::filesystem::create_directory(dir_ / "folder.csv");
  ASSERT_EQ(RunCommand("mkfifo '" + (dir_ / "fifo.csv").string() + "'").exit_code, 0);
  const std::pair<std::string, std::string> refused[] = {
      {(dir_ / "other.csv").string(), "is not a Korvel result file: its first line is not the result header"},
      {(dir_ / "zeros.csv").string(), "is not a Korvel result file: its first line is not the result header"},
      {(dir_ / "endless row.csv").string(), "is not a Korvel result file: line 2 is longer than 64 MiB"},
      {(dir_ / "missing.csv").string(), "cannot read " + (dir_ / "missing.csv").string() + ": there is no such file"},
      {(dir_ / "folder.csv").string(), "folder.csv is a folder, not a result file"},
      {(dir_ / "fifo.csv").string(), "fifo.csv is not a regular file (a device, a pipe or a socket)"},
      {"/dev/zero", "/dev/zero is not a regular file (a device, a pipe or a socket)"},
      {out, "is the result file of this run"},
  };
  for (const auto& [file, message] : refused) {
    const auto r = Cli("harvest", "--out '" + out + "' --skip-known '" + file + "'" + kSelection, *site);
    EXPECT_EQ(r.exit_code, 2) << file << ": " << Errors();
    EXPECT_NE(Errors().find(file), std::string::npos) << Errors();
    EXPECT_NE(Errors().find(message), std::string::npos) << Errors();
    EXPECT_EQ(ReadBytes(out), header) << file;
  }
  EXPECT_TRUE(Requests("log.txt").empty());
}

}  // namespace
}  // namespace korvel
