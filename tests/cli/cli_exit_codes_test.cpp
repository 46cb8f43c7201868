// Every korvel-cli command ends each kind of failure with the exit code the
// manual gives it, run as the program a user runs.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "harvest/harvest_test_support.h"
#include "local_server.h"
#include "local_site.h"

namespace korvel {
namespace {

using testing::ChildResult;
using testing::EnvironmentChanges;
using testing::RunChild;
using testing::ScratchDir;

const std::string kCli = std::string(KORVEL_BIN_DIR) + "/korvel-cli";
const std::string kShippedDb = std::string(KORVEL_BIN_DIR) + "/db/krv_data.db";

// The manual's codes, written out here so that a change of the program's
// table shows as a failing test.
enum Expected : int {
  kDone = 0,
  kNothing = 1,
  kUsage = 2,
  kUnreachable = 3,
  kFile = 4,
  kPagesFailed = 5,
  kInterrupted = 130
};

// A site whose every page takes long to come: a command signalled while it
// waits is in the middle of its first request.
class SlowSite {
 public:
  SlowSite() {
    server_.routes().Get(".*", [this](const httplib::Request&, httplib::Response& res) {
      ++requests_;
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      res.set_content("<html></html>\n", "text/html; charset=UTF-8");
    });
    server_.Start();
  }
  std::string Root() const { return server_.Root(); }
  int Requests() const { return requests_; }

 private:
  std::atomic<int> requests_{0};
  testing::LocalServer server_;
};

// A site that answers every page with the same error status.
class ErrorSite {
 public:
  explicit ErrorSite(int status, std::string body = "<html><body>error</body></html>\n") {
    server_.routes().Get(".*", [status, body](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, "text/html; charset=UTF-8");
    });
    server_.Start();
  }
  std::string Root() const { return server_.Root(); }

 private:
  testing::LocalServer server_;
};

// A site that takes every request and never sends a byte of its answer (for
// longer than the command's stall limit, then gives up).
class StallingSite {
 public:
  StallingSite() {
    server_.routes().Get(".*", [this](const httplib::Request&, httplib::Response& res) {
      for (int waited = 0; waited < 2500 && !closing_; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      res.set_content("<html></html>\n", "text/html; charset=UTF-8");
    });
    server_.Start();
  }
  ~StallingSite() { closing_ = true; }
  std::string Root() const { return server_.Root(); }

 private:
  std::atomic<bool> closing_{false};
  testing::LocalServer server_;  // last: stops before closing_ goes away
};

class CliExitCodesTest : public ::testing::Test {
 protected:
  // The environment of a case, without the settings of the test's own.
  ChildResult Run(const std::vector<std::string>& args, EnvironmentChanges environment = {}) {
    environment.try_emplace("KORVEL_SITE_ROOT", std::nullopt);
    environment.try_emplace("KORVEL_PAUSE_MS", std::nullopt);
    std::vector<std::string> command = {kCli};
    command.insert(command.end(), args.begin(), args.end());
    return RunChild(command, dir_.path(), environment);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  ScratchDir dir_;
  // Nobody listens there: a command that got past its checks fails otherwise.
  const std::string nowhere_ = "http://127.0.0.1:" + std::to_string(testing::UnusedPort()) + "/";
};

struct ExitCase {
  std::string what;
  std::vector<std::string> args;  // "{dir}" stands for the test's folder
  EnvironmentChanges environment;
  int code;
};

std::vector<std::string> Filled(std::vector<std::string> args, const std::string& dir) {
  const std::string key = "{dir}";
  for (std::string& arg : args)
    if (const auto at = arg.find(key); at != std::string::npos) arg.replace(at, key.size(), dir);
  return args;
}

TEST_F(CliExitCodesTest, EachCommandEndsEachFailureWithTheManualsCode) {
  const std::string site = nowhere_;
  const std::vector<std::string> harvest = {"harvest", "--out", "{dir}/h.csv", "--pref", "13", "--city", "千代田区",
                                            "--kind", "ramen", "--site", site};
  const std::vector<std::string> detail = {"detail", "spot/1/", "--out", "{dir}/d.csv", "--site", site};
  const std::vector<std::string> listing = {"listing", "13101", "ramen", "--out", "{dir}/l.csv", "--site", site};
  const std::vector<std::string> counts = {"counts", "--prefs", "13", "--kind", "ramen", "--site", site};
  const std::vector<std::string> refresh_categories = {"refresh", "categories", "--db", "{dir}/copy.db", "--site", site};
  const std::vector<std::string> refresh_areas = {"refresh", "areas", "--db", "{dir}/copy.db", "--site", site};
  const auto with = [](std::vector<std::string> args, std::initializer_list<std::string> more) {
    args.insert(args.end(), more);
    return args;
  };
  const EnvironmentChanges bad_pause = {{"KORVEL_PAUSE_MS", "fast"}};
  const EnvironmentChanges bad_root = {{"KORVEL_SITE_ROOT", "http://127.0.0.1:1"}};  // no final "/"
  const std::string unwritable = "{dir}/no-such-folder/out.csv";
  std::filesystem::copy_file(kShippedDb, dir_ / "copy.db");
  {
    std::ofstream damaged(dir_ / "damaged.db", std::ios::binary);
    damaged << "not a database, though long enough to be read as one's first page\n";
  }
  const std::string damaged = "{dir}/damaged.db";

  const std::vector<ExitCase> cases = {
      {"no command", {}, {}, kUsage},
      {"help", {"--help"}, {}, kDone},
      {"unknown command", {"fetch"}, {}, kUsage},
      {"list without its table", {"list"}, {}, kUsage},
      // A value in the environment that cannot be used, before any request.
      {"harvest, bad KORVEL_PAUSE_MS", harvest, bad_pause, kUsage},
      {"detail, bad KORVEL_PAUSE_MS", detail, bad_pause, kUsage},
      {"listing, bad KORVEL_PAUSE_MS", listing, bad_pause, kUsage},
      {"counts, bad KORVEL_PAUSE_MS", counts, bad_pause, kUsage},
      {"refresh categories, bad KORVEL_PAUSE_MS", refresh_categories, bad_pause, kUsage},
      {"refresh areas, bad KORVEL_PAUSE_MS", refresh_areas, bad_pause, kUsage},
      {"harvest, bad KORVEL_SITE_ROOT", harvest, bad_root, kUsage},
      {"detail, bad KORVEL_SITE_ROOT", detail, bad_root, kUsage},
      {"listing, bad KORVEL_SITE_ROOT", listing, bad_root, kUsage},
      {"counts, bad KORVEL_SITE_ROOT", counts, bad_root, kUsage},
      {"refresh categories, bad KORVEL_SITE_ROOT", refresh_categories, bad_root, kUsage},
      {"refresh, root without its final slash", {"refresh", "categories", "--db", "{dir}/copy.db", "--site",
                                                 "http://127.0.0.1:1"}, {}, kUsage},
      // An --out that cannot be written, before any request.
      {"harvest, unwritable --out", {"harvest", "--out", unwritable, "--prefs", "13", "--kind", "ramen", "--site", site},
       {}, kFile},
      {"detail, unwritable --out", {"detail", "spot/1/", "--out", unwritable, "--site", site}, {}, kFile},
      {"listing, unwritable --out", {"listing", "13101", "ramen", "--out", unwritable, "--site", site}, {}, kFile},
      {"counts, unwritable --out", with(counts, {"--out", unwritable}), {}, kFile},
      // Options that make no sense, and codes the reference database does not hold.
      {"harvest, unknown option", with(harvest, {"--bogus"}), {}, kUsage},
      {"detail, unknown option", with(detail, {"--bogus"}), {}, kUsage},
      {"listing, unknown option", with(listing, {"--bogus"}), {}, kUsage},
      {"counts, unknown option", with(counts, {"--bogus"}), {}, kUsage},
      {"export, unknown option", {"export", "{dir}/h.csv", "--bogus"}, {}, kUsage},
      {"list, unknown option", {"list", "prefectures", "--bogus"}, {}, kUsage},
      {"refresh, unknown option", with(refresh_categories, {"--bogus"}), {}, kUsage},
      {"harvest, unknown kind", {"harvest", "--out", "{dir}/h.csv", "--prefs", "13", "--kind", "ramne", "--site", site},
       {}, kUsage},
      {"listing, unknown kind", {"listing", "13101", "ramne", "--out", "{dir}/l.csv", "--site", site}, {}, kUsage},
      {"listing, unknown municipality", {"listing", "13999", "ramen", "--out", "{dir}/l.csv", "--site", site}, {},
       kUsage},
      {"counts, unknown prefecture name", {"counts", "--prefs", "東京府", "--kind", "ramen", "--site", site}, {},
       kUsage},
      {"export, no result file", {"export", "{dir}/none.csv"}, {}, kUsage},
      // The reference database damaged.
      {"list, damaged database", {"list", "prefectures", "--db", damaged}, {}, kUsage},
      {"list, missing database", {"list", "prefectures", "--db", "{dir}/none.db"}, {}, kUsage},
      {"harvest, damaged database", with(harvest, {"--db", damaged}), {}, kUsage},
      {"counts, damaged database", with(counts, {"--db", damaged}), {}, kUsage},
      {"listing, damaged database", with(listing, {"--db", damaged}), {}, kUsage},
      {"refresh, damaged database", {"refresh", "categories", "--db", damaged, "--site", site}, {}, kNothing},
      {"refresh, missing database", {"refresh", "categories", "--db", "{dir}/none.db", "--site", site}, {}, kUsage},
  };
  for (const ExitCase& c : cases) {
    const ChildResult r = Run(Filled(c.args, dir_.path().string()), c.environment);
    EXPECT_EQ(r.exit_code, c.code) << c.what << "\n" << r.err;
    // Every failure is said; the help is not a failure.
    EXPECT_EQ(r.err.empty(), c.code == kDone) << c.what;
  }
  // Nothing got as far as a file of its own.
  for (const char* name : {"h.csv", "d.csv", "l.csv"}) EXPECT_FALSE(std::filesystem::exists(dir_ / name)) << name;
}

// Every command that reads the site ends each way the site can fail with the
// same code, decided as for a harvest: a site that never answered is 3, pages
// that failed for good with nothing gained are 5.
TEST_F(CliExitCodesTest, EveryCommandEndsEachSiteFailureAlike) {
  ErrorSite errors(500);
  // A whole page in the site's manner, answered 200, that is no page of its kinds.
  ErrorSite notices(200,
                    "<!DOCTYPE html>\n<html lang=\"ja\">\n<head><meta charset=\"UTF-8\"><title>メンテナンス中</title></head>\n"
                    "<body>\n<h1 class=\"page-title\">ただいまメンテナンス中です</h1>\n"
                    "<p>ご不便をおかけしますが、しばらくお待ちください。</p>\n</body>\n</html>\n");
  StallingSite stalling;
  struct SiteCase {
    std::string what;
    std::string root;
    int code;
    std::string said;
  };
  const std::vector<SiteCase> sites = {
      {"refused connections", nowhere_, kUnreachable, "could not be reached"},
      {"an unknown host", "http://nonexistent.invalid/", kUnreachable, "could not be reached"},
      {"500 for every page", errors.Root(), kPagesFailed, "failed for good"},
      {"stalled answers", stalling.Root(), kUnreachable, "could not be reached"},
      {"a maintenance notice for every page", notices.Root(), kUnreachable, "not as Korvel knows them"},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"harvest", "--out", Path("h.csv"), "--pref", "13", "--city", "千代田区", "--kind", "ramen", "--force"},
      {"counts", "--prefs", "13", "--kind", "ramen"},
      {"detail", "spot/1/", "--out", Path("d.csv")},
      {"listing", "13101", "ramen", "--out", Path("l.csv")},
  };
  // Waits shortened: retries after 1 ms, a stall after 1 s.
  const EnvironmentChanges quick = {{"KORVEL_RETRY_BASE_MS", "1"}, {"KORVEL_STALL_S", "1"}};
  for (const SiteCase& site : sites) {
    for (std::vector<std::string> args : commands) {
      args.insert(args.end(), {"--site", site.root, "--pause", "0"});
      const ChildResult r = Run(args, quick);
      EXPECT_EQ(r.exit_code, site.code) << args[0] << " against " << site.what << "\n" << r.out << r.err;
      EXPECT_NE(r.err.find(site.said), std::string::npos) << args[0] << " against " << site.what << "\n" << r.err;
    }
  }
}

// A newcomer's mistakes are answered with what would do: the commands when
// none is given, the nearest codes for a mistyped one, the option a code
// belongs to; a prefecture is taken by name too.
TEST_F(CliExitCodesTest, MistakesAreAnsweredWithWhatWouldDo) {
  struct HelpCase {
    std::vector<std::string> args;
    std::string said;
  };
  const std::vector<HelpCase> cases = {
      {{}, "give a command:\n  counts "},
      {{"refresh"}, "give a command:\n  categories "},
      {{"harvest", "--out", Path("h.csv"), "--pref", "東京", "--city", "千代田区", "--kind", "ramne", "--site", nowhere_},
       "no kind of business with code \"ramne\"; did you mean ramen?"},
      {{"counts", "--prefs", "東京都", "--kind", "gou", "--site", nowhere_}, "\"gou\" is a genre: give it as --genre gou"},
      {{"listing", "13101", "izakya", "--out", Path("l.csv"), "--site", nowhere_}, "did you mean izakaya?"},
      {{"counts", "--prefs", "東京府", "--kind", "ramen", "--site", nowhere_}, "no prefecture \"東京府\""},
  };
  for (const HelpCase& c : cases) {
    const ChildResult r = Run(c.args);
    EXPECT_EQ(r.exit_code, kUsage) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
}

// An option given twice takes the last (repeatable ones such as --kind collect).
TEST_F(CliExitCodesTest, AnOptionGivenTwiceTakesTheLast) {
  testing::FixtureSite site;
  site.SetPage("/spot/1/", testing::ReadBytes(std::string(KORVEL_TEST_DATA) + "/detail_page.html"));
  const ChildResult r = Run({"detail", "spot/1/", "--out", Path("first.csv"), "--pause", "5", "--out", Path("last.csv"),
                             "--pause", "0", "--site", nowhere_, "--site", site.Root()});
  EXPECT_EQ(r.exit_code, kDone) << r.err;
  EXPECT_EQ(site.Requests(), std::vector<std::string>{"/spot/1/"});
  EXPECT_FALSE(std::filesystem::exists(dir_ / "first.csv"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "last.csv"));
}

// Ctrl-C and SIGTERM in the middle of a command's first request: the command
// ends on its own, with 130, whatever it was doing.
TEST_F(CliExitCodesTest, EachCommandStoppedBySigintOrSigtermExitsWith130) {
  std::filesystem::copy_file(kShippedDb, dir_ / "copy.db");
  const std::string db_copy = (dir_ / "copy.db").string();
  const std::vector<std::vector<std::string>> commands = {
      {"harvest", "--out", Path("h.csv"), "--pref", "13", "--city", "千代田区", "--kind", "ramen", "--pause", "0",
       "--force"},
      {"detail", "spot/1/", "--out", Path("d.csv"), "--pause", "0"},
      {"listing", "13101", "ramen", "--out", Path("l.csv"), "--pause", "0"},
      {"counts", "--prefs", "13", "--kind", "ramen", "--pause", "0"},
      {"refresh", "categories", "--db", db_copy, "--pause", "0"},
      {"refresh", "areas", "--db", db_copy, "--pause", "0"},
  };
  for (const int signal : {SIGINT, SIGTERM}) {
    for (std::vector<std::string> args : commands) {
      SlowSite site;
      args.insert(args.end(), {"--site", site.Root()});
      args.insert(args.begin(), kCli);
      const ChildResult r = RunChild(args, dir_.path(), {{"KORVEL_PAUSE_MS", std::nullopt}}, signal,
                                     [&site] { return site.Requests() > 0; });
      EXPECT_EQ(r.exit_code, kInterrupted) << args[1] << " signal " << signal << "\n" << r.err;
      // harvest says it in its summary, the others on standard error.
      EXPECT_NE((r.out + r.err).find("interrupted"), std::string::npos) << args[1] << "\n" << r.err;
      if (args[1] == "harvest") {
        // Only pairs read to their end count what was listed, and none was.
        EXPECT_EQ(r.out.find("\nlisted: "), std::string::npos) << r.out;
        EXPECT_EQ(r.out.rfind("listed: ", 0), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("outcome: interrupted"), std::string::npos) << r.out;
      }
    }
  }
}

}  // namespace
}  // namespace korvel
