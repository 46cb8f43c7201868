// Where the runs connect: the site root and the proxy chosen from the command
// line, the environment, krv.ini and the build, and the file's own keys.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/build_settings.h"
#include "common/connection_settings.h"
#include "common/ini_file.h"

namespace korvel {
namespace {

// KORVEL_SITE_ROOT for one case; gone afterwards.
class RootInEnvironment {
 public:
  explicit RootInEnvironment(const std::optional<std::string>& root) {
    if (root) setenv("KORVEL_SITE_ROOT", root->c_str(), 1);
  }
  ~RootInEnvironment() { unsetenv("KORVEL_SITE_ROOT"); }
};

TEST(ConnectionSettingsTest, TheOptionThenTheEnvironmentThenTheFileThenTheBuildNameTheSite) {
  const std::string option = "http://option.invalid/", env = "http://env.invalid/", saved = "http://saved.invalid/";
  struct Case {
    const char* name;
    std::string option, saved;
    std::optional<std::string> env;
    std::string root;
    SiteRootSource source;
  };
  const Case cases[] = {
      {"all four", option, saved, env, option, SiteRootSource::Option},
      {"no option", "", saved, env, env, SiteRootSource::Environment},
      {"the file alone", "", saved, std::nullopt, saved, SiteRootSource::Settings},
      {"nothing set", "", "", std::nullopt, DefaultSiteRoot(), SiteRootSource::Build},
      {"option over the file", option, saved, std::nullopt, option, SiteRootSource::Option},
  };
  for (const Case& c : cases) {
    const RootInEnvironment environment(c.env);
    SavedConnection file;
    file.site_root = c.saved;
    const Connection chosen = ChooseConnection({c.option, ""}, file);
    EXPECT_EQ(chosen.site_root, c.root) << c.name;
    EXPECT_EQ(chosen.site_root_source, c.source) << c.name;
  }
}

TEST(ConnectionSettingsTest, TheProxyOptionBeatsTheFileWhichBeatsTheSystem) {
  const SavedConnection nothing;
  const SavedConnection given_in_file{"", {ProxyMode::Given, "proxy.invalid:8080"}};
  EXPECT_EQ(ChooseConnection({}, nothing).proxy, ProxyChoice{});
  EXPECT_EQ(ChooseConnection({}, given_in_file).proxy, given_in_file.proxy);
  EXPECT_EQ(ChooseConnection({"", "none"}, given_in_file).proxy, (ProxyChoice{ProxyMode::None, {}}));
  EXPECT_EQ(ChooseConnection({"", "http://other.invalid:3128"}, given_in_file).proxy,
            (ProxyChoice{ProxyMode::Given, "http://other.invalid:3128"}));
}

// The file's keys as the window writes them and the command line reads them:
// a round trip, the words for the proxy's modes, and what an old file lacks.
TEST(ConnectionSettingsTest, KrvIniKeepsSiteRootAndProxyInOptions) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("korvel-connection-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".ini");
  std::ofstream(file, std::ios::binary) << "[Options]\r\nAllPages=1\r\n";
  EXPECT_EQ(LoadSavedConnection(file), SavedConnection{}) << "an older file: no site, the system's proxy";
  const SavedConnection cases[] = {
      {"https://www.example.invalid/", {ProxyMode::Given, "proxy.example.invalid:8080"}},
      {"", {ProxyMode::None, {}}},
      {"http://127.0.0.1:9/", {}},
      // The address given once is kept while the proxy is not used, and forgotten when emptied.
      {"", {ProxyMode::None, "proxy.example.invalid:8080"}},
      {"", {ProxyMode::System, "http://proxy.example.invalid:3128"}},
      {"", {ProxyMode::Given, "proxy.example.invalid:8081"}},
      {"", {ProxyMode::None, {}}},
  };
  for (const SavedConnection& saved : cases) {
    IniFile ini(file);
    WriteSavedConnection(ini, saved);
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(LoadSavedConnection(file), saved) << saved.site_root;
  }
  std::ofstream(file, std::ios::binary) << "[Options]\r\nSiteRoot=http://a.invalid/\r\nProxy=none\r\n";
  EXPECT_EQ(LoadSavedConnection(file), (SavedConnection{"http://a.invalid/", {ProxyMode::None, {}}}));
  std::filesystem::remove(file);
  EXPECT_EQ(LoadSavedConnection(file), SavedConnection{}) << "no file";
}

TEST(ConnectionSettingsTest, ProxyAddressesAreHostAndPortOrAnHttpAddress) {
  for (const char* good : {"proxy.example.invalid:8080", "http://proxy:3128", "http://user:pw@proxy:3128/",
                           "10.0.0.1:80", "[::1]:3128"})
    EXPECT_FALSE(ValidateProxyAddress(good)) << good << ": " << ValidateProxyAddress(good).value_or("");
  const std::pair<const char*, const char*> bad[] = {
      {"proxy", "names no port"},           {"proxy:0", "no port from 1 to 65535"},
      {"proxy:http", "no port from"},       {":8080", "names no host"},
      {"socks5://proxy:1080", "http://"},   {"http://proxy:8080/path", "holds a path"},
      {"pro xy:80", "holds a space"},       {"http://user:secret@proxy", "names no port"},
  };
  for (const auto& [text, message] : bad) {
    const auto error = ValidateProxyAddress(text);
    ASSERT_TRUE(error) << text;
    EXPECT_NE(error->find(message), std::string::npos) << *error;
    EXPECT_EQ(error->find("secret"), std::string::npos) << *error;
  }
  EXPECT_FALSE(ValidateProxyOption("none"));
  EXPECT_TRUE(ValidateProxyOption("system")) << "the system's proxy is the default, not a value of --proxy";
}

TEST(ConnectionSettingsTest, OnlyTheBuildsLocalAddressCountsAsNoSiteSet) {
  const RootInEnvironment none(std::nullopt);
  Connection connection;
  connection.site_root = "http://127.0.0.1:8931/";
  connection.site_root_source = SiteRootSource::Build;
  EXPECT_TRUE(NoSiteSet(connection));
  connection.site_root_source = SiteRootSource::Settings;  // the user chose the local site
  EXPECT_FALSE(NoSiteSet(connection));
  connection.site_root = "https://www.example.invalid/";  // a distributor's build
  connection.site_root_source = SiteRootSource::Build;
  EXPECT_FALSE(NoSiteSet(connection));
  for (const char* local : {"http://localhost:8931/", "http://[::1]:8931/", "http://127.0.0.2/"})
    EXPECT_TRUE(IsLocalSiteRoot(local)) << local;
}

}  // namespace
}  // namespace korvel
