// Both refreshes against the demo site program, which serves the shipped
// tables: a refresh must reproduce them, and a failing site must leave them.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "maint_test_support.h"
#include "refresh/area_refresh.h"
#include "refresh/category_refresh.h"

namespace korvel::testing {
namespace {

// Runs both rebuilds end to end against a separate program that serves the shipped tables, first
// in process through RefreshHarness and then through the korvel-cli binary. Each test first spoils
// the tables of a scratch database, so that a match with the rows read from kShippedDb has to come
// from the rebuild. The failing-site test instead compares with the spoiled rows, which a rollback
// must bring back. The tests skip themselves when the site program has not been built.
#define SKIP_WITHOUT_DEMO_SITE() \
  if (!DemoSiteProgram::Built()) GTEST_SKIP() << DemoSiteProgram::Program() << " is not built"

// Both ends are included: Numbered(1, 3, "x") gives "1x", "2x", "3x". With first above last the
// list is empty.
std::vector<std::string> Numbered(int first, int last, const std::string& suffix) {
  std::vector<std::string> texts;
  for (int n = first; n <= last; ++n) texts.push_back(std::to_string(n) + suffix);
  return texts;
}

TEST(RefreshFromDemoSite, CategoryRefreshRebuildsTheShippedTree) {
  // The skip must expand in the test body itself: GTEST_SKIP returns from the function it stands
  // in, so inside a helper it would leave only that helper.
  SKIP_WITHOUT_DEMO_SITE();
  ScratchDb scratch;
  DemoSiteProgram site(kShippedDb);
  // The leftover 'old' row makes the test fail if the rebuild adds to the table without emptying
  // it first.
  Exec(scratch.db_file(), "DELETE FROM T03_CATEGORY; INSERT INTO T03_CATEGORY (CatCode, CatName) VALUES ('old', 'x')");
  RefreshHarness harness(scratch.db_file(), site.Root());

  const RefreshResult result = harness.Run(RefreshCategories);

  ASSERT_TRUE(result.committed) << result.failed_page << " " << DownloadErrorName(result.failure.kind) << " " << result.failed_status;
  const std::vector<std::string> shipped = Rows(kShippedDb, kCategoryRows);
  EXPECT_EQ(Rows(scratch.db_file(), kCategoryRows), shipped);
  // Genres are told from kinds by the length of the code: three characters at most. The index
  // costs one page and each genre one more, so 10 genres would mean 11 pages; kinds need no page
  // of their own.
  const int genres = std::stoi(Rows(kShippedDb, "SELECT COUNT(*) FROM T03_CATEGORY WHERE LENGTH(CatCode) <= 3")[0]);
  EXPECT_EQ(result.rows_inserted, static_cast<int>(shipped.size()));
  EXPECT_EQ(result.pages_fetched, 1 + genres);
  EXPECT_EQ(result.failed_inserts, 0);
  // One numbered text per genre, then an empty one that clears the status. The area refresh below
  // has no such closing text.
  std::vector<std::string> expected = Numbered(1, genres, "カテゴリ情報 取得中...");
  expected.push_back("");
  EXPECT_EQ(harness.statuses, expected);
}

TEST(RefreshFromDemoSite, AreaRefreshRebuildsTheShippedMunicipalities) {
  SKIP_WITHOUT_DEMO_SITE();
  ScratchDb scratch;
  DemoSiteProgram site(kShippedDb);
  // Areas up to 10 keep rows with wrong names and the later ones have none, so both stale and
  // absent rows must be put right.
  Exec(scratch.db_file(), "DELETE FROM T02_CITY WHERE AreaID > 10; UPDATE T02_CITY SET CityName = 'old'");
  RefreshHarness harness(scratch.db_file(), site.Root());

  const RefreshResult result = harness.Run(RefreshAreas);

  ASSERT_TRUE(result.committed) << result.failed_page << " " << DownloadErrorName(result.failure.kind) << " " << result.failed_status;
  const std::vector<std::string> shipped = Rows(kShippedDb, kCityRows);
  EXPECT_EQ(Rows(scratch.db_file(), kCityRows), shipped);
  EXPECT_EQ(result.rows_inserted, static_cast<int>(shipped.size()));
  EXPECT_EQ(result.pages_fetched, 47);
  EXPECT_EQ(harness.statuses, Numbered(1, 47, "/47 取得中..."));
}

struct CliRun {
  int exit_code = -1;
  std::string out;
};

// The command goes through the shell without quoting, so args and the paths must hold no spaces or
// shell characters. Standard error is joined to the file after standard output is sent there; the
// other order would leave errors out of it.
CliRun RunCli(const ScratchDb& scratch, const std::string& args) {
  const fs::path out = scratch.dir() / "cli.out";
  const std::string command = (kBinDir / "korvel-cli").string() + " refresh " + args + " --db " +
                              scratch.db_file().string() + " --pause 0 > " + out.string() + " 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(out);
  // std::system gives a wait status, not an exit code, so the code has to be extracted. The -1
  // stands for a shell that did not exit normally and matches no expected code.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
          {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
}

// One refresh command with the query for the table it rebuilds and two texts its output must
// contain. PrintTo makes a failure show the command instead of the bytes of the struct.
struct CliCase {
  const char* command;
  const char* rows;
  const char* last_progress;
  const char* done;
  friend void PrintTo(const CliCase& c, std::ostream* os) { *os << c.command; }
};

class CliRefreshFromDemoSite : public ::testing::TestWithParam<CliCase> {};

TEST_P(CliRefreshFromDemoSite, CommitsTheShippedTableAndExitsZero) {
  SKIP_WITHOUT_DEMO_SITE();
  ScratchDb scratch;
  DemoSiteProgram site(kShippedDb);
  Exec(scratch.db_file(), "DELETE FROM T02_CITY; DELETE FROM T03_CATEGORY");

  const CliRun run = RunCli(scratch, std::string(GetParam().command) + " --site " + site.Root());

  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(Rows(scratch.db_file(), GetParam().rows), Rows(kShippedDb, GetParam().rows));
  EXPECT_NE(run.out.find(GetParam().last_progress), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(GetParam().done), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("committed"), std::string::npos) << run.out;
  // The command line speaks English, whatever the window says.
  EXPECT_TRUE(std::all_of(run.out.begin(), run.out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      << run.out;
}

// Half the demo site's answers are errors: the rebuild stops at the first one
// and the old table stays as it was.
TEST_P(CliRefreshFromDemoSite, RollsBackWhenTheSiteFailsAPageAndExitsOne) {
  SKIP_WITHOUT_DEMO_SITE();
  ScratchDb scratch;
  DemoSiteProgram site(kShippedDb, {"--fail-rate", "0.5", "--fail-kind", "500"});
  // Both tables are cut down, so a rebuild that was committed after all would differ from the rows
  // read next.
  Exec(scratch.db_file(),
       "DELETE FROM T02_CITY WHERE AreaID <> 13; DELETE FROM T03_CATEGORY WHERE ID > 20");
  const std::vector<std::string> before = Rows(scratch.db_file(), GetParam().rows);

  const CliRun run = RunCli(scratch, std::string(GetParam().command) + " --site " + site.Root());

  EXPECT_EQ(run.exit_code, 1) << run.out;
  EXPECT_EQ(Rows(scratch.db_file(), GetParam().rows), before);
  EXPECT_NE(run.out.find("HTTP 500"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("rolled back"), std::string::npos) << run.out;
}

// The command doubles as the test's name suffix, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Commands, CliRefreshFromDemoSite,
                         ::testing::Values(CliCase{"categories", kCategoryRows, "genre 1 read\n", "done: T03_CATEGORY rebuilt"},
                                           CliCase{"areas", kCityRows, "prefecture 47 read\n",
                                                   "done: T02_CITY rebuilt"}),
                         [](const auto& info) { return std::string(info.param.command); });

}  // namespace
}  // namespace korvel::testing
