// Downloads through a real proxy server (tinyproxy from Debian) started on
// 127.0.0.1: the environment's proxy, a given one, none; a proxy that demands
// credentials; a proxy that is not there, named as the proxy.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/download.h"
#include "harvest/harvest_test_support.h"
#include "local_server.h"
#include "proxy_server.h"

namespace korvel {
namespace {

using testing::ProxyServer;

// A page that says whether it came through a proxy (tinyproxy adds a Via header).
class ViaSite {
 public:
  ViaSite() {
    server_.routes().Get("/page", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      vias_.push_back(req.get_header_value("Via"));
      res.set_content("<html>\r\nhere\r\n", "text/html");
    });
    server_.Start();
  }
  std::string Page() const { return server_.Root() + "page"; }
  std::string LastVia() {
    std::lock_guard lock(mutex_);
    return vias_.empty() ? "(no request)" : vias_.back();
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> vias_;
  testing::LocalServer server_;
};

// The proxy variables of the environment for one case, put back afterwards.
class ProxyEnvironment {
 public:
  explicit ProxyEnvironment(const std::map<std::string, std::string>& values) {
    for (const char* name : kNames) {
      if (const char* old = std::getenv(name)) saved_[name] = old;
      ::unsetenv(name);
    }
    for (const auto& [name, value] : values) ::setenv(name.c_str(), value.c_str(), 1);
  }
  ~ProxyEnvironment() {
    for (const char* name : kNames) ::unsetenv(name);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  static constexpr const char* kNames[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                           "no_proxy",   "NO_PROXY"};
  std::map<std::string, std::string> saved_;
};

class ProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ProxyServer::Binary()) GTEST_SKIP() << "tinyproxy is not installed (scripts/deps installs it)";
  }
  DownloadResult Get(const ProxyChoice& proxy, const std::string& address, std::string* body = nullptr) {
    DownloadLimits limits;
    limits.connect_timeout_s = 5;
    limits.deadline_s = 10;
    Downloader downloader(limits, proxy);
    std::string page;
    DownloadResult result = downloader.Get(address, page);
    if (body) *body = page;
    return result;
  }

  testing::ScratchDir dir_;
};

TEST_F(ProxyTest, TheChoiceDecidesWhetherThePageComesThroughTheProxy) {
  ProxyServer proxy(dir_.path());
  ViaSite site;
  const std::string proxy_url = "http://" + proxy.Address();
  struct Case {
    const char* name;
    ProxyChoice choice;
    std::map<std::string, std::string> environment;
    bool through_proxy;
  };
  const Case cases[] = {
      {"system: the environment's http_proxy", {}, {{"http_proxy", proxy_url}}, true},
      {"system: no_proxy passes the site by", {}, {{"http_proxy", proxy_url}, {"no_proxy", "127.0.0.1"}}, false},
      {"system: no proxy in the environment", {}, {}, false},
      {"given host:port", {ProxyMode::Given, proxy.Address()}, {}, true},
      {"given beats the environment's no_proxy", {ProxyMode::Given, proxy_url}, {{"no_proxy", "*"}}, true},
      {"none beats the environment's http_proxy", {ProxyMode::None, {}}, {{"http_proxy", proxy_url}}, false},
  };
  for (const Case& c : cases) {
    const ProxyEnvironment environment(c.environment);
    const int before = proxy.Requests();
    std::string body;
    const DownloadResult result = Get(c.choice, site.Page(), &body);
    ASSERT_TRUE(result.ok()) << c.name << ": " << result.message;
    EXPECT_EQ(body, "<html>\r\nhere\r\n") << c.name;
    EXPECT_EQ(site.LastVia().find("tinyproxy") != std::string::npos, c.through_proxy) << c.name << ": " << site.LastVia();
    EXPECT_EQ(proxy.Requests() > before, c.through_proxy) << c.name;
  }
}

TEST_F(ProxyTest, AProxyThatDemandsCredentialsTakesThoseInItsAddressAndIsNamedWithout) {
  ProxyServer proxy(dir_.path(), "clerk", "s3cret");
  ViaSite site;
  const std::string with_credentials = "http://clerk:s3cret@" + proxy.Address();
  {
    const ProxyEnvironment environment({});
    const DownloadResult given = Get({ProxyMode::Given, with_credentials}, site.Page());
    EXPECT_TRUE(given.ok()) << given.message;
  }
  {
    const ProxyEnvironment environment({{"http_proxy", with_credentials}});
    const DownloadResult from_environment = Get({}, site.Page());
    EXPECT_TRUE(from_environment.ok()) << from_environment.message;
  }
  // Without credentials (tinyproxy answers a wrong password with 401, not 407,
  // so only the missing ones are a proxy's standard refusal here).
  const std::pair<const char*, ProxyChoice> refused[] = {
      {"given without credentials", {ProxyMode::Given, "http://" + proxy.Address()}},
      {"system, the environment's without credentials", {}},
  };
  for (const auto& [name, choice] : refused) {
    const ProxyEnvironment environment({{"http_proxy", "http://" + proxy.Address() + "/"}});
    const DownloadResult result = Get(choice, site.Page());
    EXPECT_EQ(result.error, DownloadError::ProxyAuth) << name << ": " << result.message;
    EXPECT_TRUE(result.transport_failure()) << name;
    EXPECT_NE(result.message.find("the proxy " + proxy.Address() + " refused"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("407"), std::string::npos) << result.message;
  }
}

TEST_F(ProxyTest, AProxyThatIsNotThereIsNamedAsTheProxy) {
  ViaSite site;
  const std::string closed = "127.0.0.1:" + std::to_string(testing::UnusedLoopbackPort());
  struct Case {
    const char* name;
    ProxyChoice choice;
    std::map<std::string, std::string> environment;
    std::string named;
  };
  const Case cases[] = {
      {"given, port closed", {ProxyMode::Given, closed}, {}, closed},
      {"environment, port closed", {}, {{"http_proxy", "http://" + closed}}, closed},
      {"given, no such host", {ProxyMode::Given, "no-such-proxy.invalid:3128"}, {}, "no-such-proxy.invalid:3128"},
  };
  for (const Case& c : cases) {
    const ProxyEnvironment environment(c.environment);
    const DownloadResult result = Get(c.choice, site.Page());
    EXPECT_EQ(result.error, DownloadError::ProxyUnreachable) << c.name << ": " << result.message;
    EXPECT_TRUE(result.transport_failure()) << c.name;
    EXPECT_NE(result.message.find("the proxy " + c.named + " could not be reached"), std::string::npos)
        << c.name << ": " << result.message;
  }
  // Without a proxy the same closed port is the site's own refusal.
  const ProxyEnvironment environment({});
  const DownloadResult direct = Get({ProxyMode::None, {}}, "http://" + closed + "/page");
  EXPECT_EQ(direct.error, DownloadError::Refused) << direct.message;
}

}  // namespace
}  // namespace korvel
