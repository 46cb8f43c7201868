// The demo directory site: an HTTP server on 127.0.0.1 that answers the page
// kinds of the directory site from the reference database's municipalities and
// categories, with optional delay and faults.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "demo/compression.h"
#include "demo/drift.h"
#include "demo/faults.h"
#include "demo/request_log.h"
#include "demo/site_data.h"
#include "demo/site_model.h"
#include "demo/site_routes.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace korvel::demo {

struct ServerOptions {
  uint64_t seed = 1;
  int edition = 1;          // which month's site: later editions open and close businesses
  int latency_ms = 0;       // delay before each answer
  double fail_rate = 0;     // share of requests that fail with fail_kind
  FailKind fail_kind = FailKind::Status500;
  std::filesystem::path log_file;  // empty: no request log
  int threads = 8;
  int stall_ms = 120000;    // longest time a stalled answer holds the connection
  // An outage: from request number outage_after (from 1; 0: none) on, for
  // outage_ms, every connection is closed without an answer.
  int outage_after = 0;
  int outage_ms = 0;
  std::set<std::string> broken_paths;      // closed without an answer, every time
  std::set<std::string> empty_once_paths;  // the first request: 200 with an empty body
  std::set<std::string> nul_once_paths;    // the first request: 200 with a body of zero bytes
  ListingFaults listing_faults;
  // Pages that are not the page asked for, answered 200: paths by prefix,
  // and a window from request number notice_after (from 1; 0: none) on, for
  // notice_ms, when every path gets the page of notice_kind (a maintenance
  // notice unless told).
  std::vector<WallRule> walls;
  bool bare_walls = false;  // the wall pages without the site's layout
  int notice_after = 0;
  int notice_ms = 0;
  WallKind notice_kind = WallKind::Notice;
  // Detail pages redirected (302) to another business's detail page.
  std::set<std::string> redirected_paths;
  // Pages go compressed (gzip, else deflate) to a request that asks for it.
  bool compress = false;
  // Markup changes of detail and category pages (demo/drift.h).
  std::set<Drift> drifts;
  LinkSpelling link_spelling;
  // Listing pages redirected (302) to another listing page: path -> target.
  std::map<std::string, std::string> redirected_listings;
  int entries_per_page = 20;  // what a full listing page shows
  // A burst of 404s: detail requests number not_found_after (from 1; 0: none)
  // to not_found_after + not_found_requests - 1 answer 404, whatever they ask.
  int not_found_after = 0;
  int not_found_requests = 0;
};

class DemoServer {
 public:
  DemoServer(SiteData data, ServerOptions options);
  ~DemoServer();
  DemoServer(const DemoServer&) = delete;
  DemoServer& operator=(const DemoServer&) = delete;

  // Binds 127.0.0.1:port (0: any free port) and opens the log. Returns the
  // port, or -1 with *error set.
  int Bind(int port, std::string* error);
  void Serve();  // answers until Stop()
  // Bind, then Serve on a thread of its own (tests, benchmarks).
  int Start(int port, std::string* error);
  void Stop();

  const SiteModel& model() const { return model_; }
  const SiteData& data() const { return data_; }
  // Pages answered compressed so far.
  long long compressed_answers() const { return compressed_answers_; }

 private:
  void Handle(const httplib::Request& req, httplib::Response& res);
  void SetPage(httplib::Response& res, std::string body);
  // Whether the site answers this request with nothing (an outage, a broken page).
  bool Unanswered(const std::string& path);
  // The body of a damaged answer due for path, once.
  std::optional<std::string> DamagedOnce(const std::string& path);
  void CloseUnanswered(const httplib::Request& req, httplib::Response& res);
  // The answer as a lying or broken listing makes it (options_.listing_faults).
  void ApplyListingFaults(const std::string& path, Answer& answer) const;
  // Whether this detail request falls in the burst of 404s (counts it).
  bool InNotFoundBurst(const std::string& path);
  bool ResetConnection(const httplib::Request& req);
  // Answers with a wall page or a redirect elsewhere when one is due; false otherwise.
  bool AnswerWall(const httplib::Request& req, httplib::Response& res);
  bool RedirectElsewhere(const httplib::Request& req, httplib::Response& res);

  SiteData data_;
  ServerOptions options_;
  SiteModel model_;
  SiteRoutes routes_;
  FaultPlan faults_;
  RequestLog log_;
  std::mutex once_mutex_;
  std::set<std::string> damaged_paths_served_;
  std::atomic<long long> requests_{0};
  std::atomic<long long> compressed_answers_{0};
  std::atomic<long long> detail_requests_{0};
  std::mutex outage_mutex_;
  std::optional<std::chrono::steady_clock::time_point> outage_start_;
  std::optional<std::chrono::steady_clock::time_point> notice_start_;  // under outage_mutex_
  std::atomic<bool> stopping_{false};
  std::atomic<bool> serving_{false};
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
};

}  // namespace korvel::demo
