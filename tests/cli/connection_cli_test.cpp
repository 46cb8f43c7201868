// korvel-cli's connection as a user sets it: the site root and the proxy from
// --site/--proxy, KORVEL_SITE_ROOT and krv.ini, through a real proxy server; a
// build left at the demo site's address that says no site is set, and a run
// that read no page leaving nothing behind.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "harvest/harvest_test_support.h"
#include "local_site.h"
#include "proxy_server.h"

namespace korvel {
namespace {

using testing::ChildResult;
using testing::EnvironmentChanges;
using testing::FixtureSite;
using testing::ScratchDir;

const std::string kCli = std::string(KORVEL_BIN_DIR) + "/korvel-cli";

// A detail page the command writes a row from, on a site that records the
// Via header of each request (a proxy adds one).
class RecordingSite {
 public:
  RecordingSite() {
    server_.routes().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      vias_.push_back(req.get_header_value("Via"));
      res.status = 404;
      res.set_content("<html>\n</html>\n", "text/html");
    });
    server_.Start();
  }
  std::string Root() const { return server_.Root(); }
  int Requests() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(vias_.size());
  }
  bool LastCameThroughProxy() {
    std::lock_guard lock(mutex_);
    return !vias_.empty() && vias_.back().find("tinyproxy") != std::string::npos;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> vias_;
  testing::LocalServer server_;
};

// korvel-cli copied into a folder of its own with a db/ beside it, so it is
// portable and its settings are that folder's db/krv.ini.
class ConnectionCliTest : public ::testing::Test {
 protected:
  ConnectionCliTest() {
    std::filesystem::create_directories(dir_ / "program" / "db");
    std::filesystem::copy_file(kCli, cli_);
  }

  void WriteSettings(const std::string& options_lines) {
    std::ofstream(dir_ / "program" / "db" / "krv.ini", std::ios::binary) << "[Options]\r\n" << options_lines;
  }

  // With none of the test's own site, proxy or settings variables unless the case gives them.
  ChildResult Run(std::vector<std::string> args, EnvironmentChanges environment = {}) {
    for (const char* name : {"KORVEL_SITE_ROOT", "KORVEL_PAUSE_MS", "http_proxy", "https_proxy", "HTTPS_PROXY",
                             "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
      environment.try_emplace(name, std::nullopt);
    environment["KORVEL_PAUSE_MS"] = "0";
    args.insert(args.begin(), cli_.string());
    return testing::RunChild(args, dir_.path(), environment);
  }

  std::vector<std::string> Detail(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"detail", "spot/1/", "--out", (dir_ / "d.csv").string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  ScratchDir dir_;
  const std::filesystem::path cli_ = dir_ / "program" / "korvel-cli";
};

TEST_F(ConnectionCliTest, SiteOptionThenEnvironmentThenSettingsFile) {
  RecordingSite option, env, saved;
  WriteSettings("SiteRoot=" + saved.Root() + "\r\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    EnvironmentChanges environment;
    RecordingSite* asked;
  };
  const Case cases[] = {
      {"the settings file alone", Detail(), {}, &saved},
      {"KORVEL_SITE_ROOT over the file", Detail(), {{"KORVEL_SITE_ROOT", env.Root()}}, &env},
      {"--site over both", Detail({"--site", option.Root()}), {{"KORVEL_SITE_ROOT", env.Root()}}, &option},
  };
  for (const Case& c : cases) {
    const int before = c.asked->Requests();
    const ChildResult r = Run(c.args, c.environment);
    EXPECT_EQ(r.exit_code, 1) << c.name << "\n" << r.err;  // the page is a 404: no row
    EXPECT_EQ(c.asked->Requests(), before + 1) << c.name << "\n" << r.err;
  }
  EXPECT_EQ(option.Requests() + env.Requests() + saved.Requests(), 3) << "each run asked one site";
  // A root in the file that cannot be used is refused by its key.
  WriteSettings("SiteRoot=http://127.0.0.1:1\r\n");
  const ChildResult bad = Run(Detail());
  EXPECT_EQ(bad.exit_code, 2) << bad.err;
  EXPECT_NE(bad.err.find("SiteRoot in the settings file"), std::string::npos) << bad.err;
}

TEST_F(ConnectionCliTest, TheProxyFromTheOptionTheSettingsFileOrTheEnvironment) {
  if (!testing::ProxyServer::Binary()) GTEST_SKIP() << "tinyproxy is not installed (scripts/deps installs it)";
  testing::ProxyServer proxy(dir_.path());
  RecordingSite site;
  const std::string closed = "127.0.0.1:" + std::to_string(testing::UnusedLoopbackPort());
  struct Case {
    const char* name;
    std::string settings;
    std::vector<std::string> more;
    EnvironmentChanges environment;
    bool through_proxy;
  };
  const Case cases[] = {
      {"the environment's http_proxy", "", {}, {{"http_proxy", "http://" + proxy.Address()}}, true},
      {"Proxy= in the settings file", "Proxy=" + proxy.Address() + "\r\n", {}, {}, true},
      {"--proxy none over the file", "Proxy=" + closed + "\r\n", {"--proxy", "none"}, {}, false},
      {"--proxy over the environment", "", {"--proxy", "http://" + proxy.Address()},
       {{"http_proxy", "http://" + closed}}, true},
      {"Proxy=none over the environment", "Proxy=none\r\n", {}, {{"http_proxy", "http://" + closed}}, false},
  };
  for (const Case& c : cases) {
    WriteSettings(c.settings);
    std::vector<std::string> more = {"--site", site.Root()};
    more.insert(more.end(), c.more.begin(), c.more.end());
    const int before = site.Requests();
    const ChildResult r = Run(Detail(more), c.environment);
    EXPECT_EQ(r.exit_code, 1) << c.name << "\n" << r.err;
    ASSERT_EQ(site.Requests(), before + 1) << c.name << "\n" << r.err;
    EXPECT_EQ(site.LastCameThroughProxy(), c.through_proxy) << c.name;
  }
}

TEST_F(ConnectionCliTest, AHarvestThroughAProxyThatIsNotThereNamesTheProxyAndLeavesNothing) {
  RecordingSite site;
  const std::string closed = "127.0.0.1:" + std::to_string(testing::UnusedLoopbackPort());
  const ChildResult r = Run({"harvest", "--out", (dir_ / "h.csv").string(), "--db", testing::ShippedDb(), "--pref",
                             "13", "--city", "千代田区", "--kind", "ramen", "--site", site.Root(), "--proxy", closed});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_NE(r.err.find("the proxy " + closed + " could not be reached"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("the site could not be reached"), std::string::npos) << r.err;
  EXPECT_EQ(site.Requests(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "h.csv"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "h.csv.krvjob"));
}

// The build's own address is the demo site's (the tests' build keeps the
// default); with nothing there and nothing set, the message says how to set it.
TEST_F(ConnectionCliTest, NothingAtTheBuildsDemoAddressSaysNoSiteIsSetAndLeavesNoFile) {
  const std::string closed_root = "http://127.0.0.1:" + std::to_string(testing::UnusedLoopbackPort()) + "/";
  const std::vector<std::string> harvest = {"harvest", "--out", (dir_ / "h.csv").string(), "--db",
                                            testing::ShippedDb(), "--pref", "13", "--city", "千代田区",
                                            "--kind", "ramen"};
  const ChildResult unset = Run(harvest);
  EXPECT_EQ(unset.exit_code, 3) << unset.err;
  EXPECT_NE(unset.err.find("no site is set"), std::string::npos) << unset.err;
  for (const char* how : {"--site URL", "KORVEL_SITE_ROOT", "SiteRoot=URL", "krv.ini"})
    EXPECT_NE(unset.err.find(how), std::string::npos) << how << "\n" << unset.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "h.csv"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "h.csv.krvjob"));

  // A site the user named that does not answer is the site's failure, not "no site".
  WriteSettings("SiteRoot=" + closed_root + "\r\n");
  const ChildResult named = Run(harvest);
  EXPECT_EQ(named.exit_code, 3) << named.err;
  EXPECT_NE(named.err.find("the site could not be reached at " + closed_root), std::string::npos) << named.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "h.csv"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "h.csv.krvjob"));
}

}  // namespace
}  // namespace korvel
