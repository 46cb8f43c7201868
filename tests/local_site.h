// Local test sites and ports on 127.0.0.1, shared by the engine and window tests:
// a site of fixed pages, and the demo directory site run in-process.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/download.h"
#include "common/page_lines.h"
#include "demo/demo_server.h"
#include "local_server.h"
#include "site/listing_page.h"

namespace korvel::testing {

// A local port that nobody listens on: served once, then closed.
inline int UnusedPort() {
  LocalServer server;
  server.Start();
  return server.port();
}

inline std::string ShippedDb() { return std::string(KORVEL_BIN_DIR) + "/db/krv_data.db"; }

// A site on 127.0.0.1 with fixed pages by path (and status); any other path
// answers 404 with an HTML body. Every request path is recorded.
class FixtureSite {
 public:
  FixtureSite() {
    server_.routes().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(req.path);
      const auto page = pages_.find(req.path);
      if (page == pages_.end()) {
        res.status = 404;
        res.set_content("<html>\n<h2><a href=\"/phonebook/nf/\">404</a></h2>\n</html>", "text/html");
        return;
      }
      res.status = page->second.first;
      res.set_content(page->second.second, "text/html; charset=UTF-8");
    });
    server_.Start();
  }

  std::string Root() const { return server_.Root(); }
  void SetPage(const std::string& path, const std::string& body, int status = 200) {
    std::lock_guard<std::mutex> lock(mutex_);
    pages_[path] = {status, body};
  }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::pair<int, std::string>> pages_;
  std::vector<std::string> requests_;
  LocalServer server_;  // last: stops before the state its handlers use
};

struct Fetched {
  int status = 0;  // 0: no answer
  std::string body;
};

// The demo site over a reference database, served on a thread of its own until destroyed.
class DemoSite {
 public:
  // port 0 picks a free one; a given port lets a site come back where it was.
  explicit DemoSite(demo::ServerOptions options = {}, const std::filesystem::path& db = ShippedDb(), int port = 0) {
    std::string error;
    std::optional<demo::SiteData> data = demo::LoadSiteData(db, &error);
    if (!data) throw std::runtime_error(error);
    server_ = std::make_unique<demo::DemoServer>(std::move(*data), std::move(options));
    port_ = server_->Start(port, &error);
    if (port_ < 0) throw std::runtime_error(error);
  }
  DemoSite(const DemoSite&) = delete;
  DemoSite& operator=(const DemoSite&) = delete;

  std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  int port() const { return port_; }
  const demo::SiteModel& model() const { return server_->model(); }
  const demo::SiteData& data() const { return server_->data(); }
  long long compressed_answers() const { return server_->compressed_answers(); }

  // path without the leading "/", as the scanners append it to the site root.
  Fetched Get(const std::string& path) const {
    httplib::Client client("127.0.0.1", port_);
    auto res = client.Get(("/" + path).c_str());
    if (!res) return {};
    return {res->status, res->body};
  }
  std::vector<std::string> Lines(const std::string& path) const {
    const PageLines lines(Get(path).body);
    return {lines.begin(), lines.end()};
  }

 private:
  std::unique_ptr<demo::DemoServer> server_;
  int port_ = -1;
};

// The first detail link of a listing page of the site, without its leading "/".
inline std::string FirstDetailLink(const DemoSite& site, const std::string& listing) {
  std::string first;
  WalkListingPage(PageLines(site.Get(listing).body), 1, [&first](const std::string& link) {
    first = link;
    return true;
  }, nullptr);
  return first;
}

}  // namespace korvel::testing
