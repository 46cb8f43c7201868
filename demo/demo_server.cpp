#include "demo/demo_server.h"

#include <httplib.h>

#include <chrono>
#include <memory>
#include <utility>

#include "platform/connection_socket.h"

namespace korvel::demo {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kHtml = "text/html; charset=UTF-8";

// Per-request bookkeeping between the routing hooks and the logger; the library
// answers each connection's requests on one pool thread from start to end.
thread_local Clock::time_point t_started;
thread_local const char* t_fault = "-";
thread_local bool t_logged = false;
thread_local ContentCoding t_coding = ContentCoding::Identity;  // of the page answers, with --compress

long long MicrosSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

}  // namespace

DemoServer::DemoServer(SiteData data, ServerOptions options)
    : data_(std::move(data)),
      options_(std::move(options)),
      model_(data_, options_.seed, options_.edition, options_.entries_per_page),
      routes_(model_),
      faults_(options_.seed, options_.fail_rate, options_.fail_kind),
      http_(std::make_unique<httplib::Server>()) {
  const size_t threads = options_.threads > 0 ? size_t(options_.threads) : 1;
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  http_->set_keep_alive_timeout(2);  // idle connections give their pool thread back soon
  http_->set_keep_alive_max_count(100000);  // a run keeps one connection for all its pages
  http_->set_tcp_nodelay(true);      // no Nagle wait on the last piece of a body over a kept-alive connection

  http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
    t_started = Clock::now();
    t_fault = "-";
    t_logged = false;
    t_coding = options_.compress ? ChosenCoding(req.get_header_value("Accept-Encoding")) : ContentCoding::Identity;
    // The site compresses its pages itself, and only when told to: a library
    // built with zlib would otherwise compress every answer on its own. The
    // request is the library's own object, not a constant one.
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
    return httplib::Server::HandlerResponse::Unhandled;
  });
  http_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
  // Other methods and unreadable requests still get an HTML page.
  http_->set_error_handler(httplib::Server::HandlerWithResponse(
      [this](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        res.set_content(res.status == 404 ? routes_.pages().NotFound() : routes_.pages().ErrorPage(res.status), kHtml);
        return httplib::Server::HandlerResponse::Handled;
      }));
  http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    if (!t_logged) log_.Write(req.path, res.status, req.get_header_value("User-Agent"), MicrosSince(t_started), t_fault);
    t_logged = true;
  });
}

DemoServer::~DemoServer() { Stop(); }

int DemoServer::Bind(int port, std::string* error) {
  if (!options_.log_file.empty() && !log_.enabled() && !log_.Open(options_.log_file, error)) return -1;
  int bound = -1;
  if (port == 0)
    bound = http_->bind_to_any_port("127.0.0.1");
  else if (http_->bind_to_port("127.0.0.1", port))
    bound = port;
  if (bound <= 0) {
    if (error) *error = "cannot listen on 127.0.0.1:" + std::to_string(port);
    return -1;
  }
  return bound;
}

void DemoServer::Serve() {
  serving_ = true;
  if (!stopping_) http_->listen_after_bind();
  serving_ = false;
}

int DemoServer::Start(int port, std::string* error) {
  const int bound = Bind(port, error);
  if (bound < 0) return -1;
  thread_ = std::thread([this] { Serve(); });
  while (!http_->is_running() && !stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return bound;
}

void DemoServer::Stop() {
  stopping_ = true;  // also ends stalled answers
  // The library ignores a stop that comes before its accept loop runs.
  while (serving_ && !http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  http_->stop();
  if (thread_.joinable()) thread_.join();
}

bool DemoServer::Unanswered(const std::string& path) {
  const long long number = ++requests_;
  if (options_.broken_paths.count(path)) return true;
  if (options_.outage_after <= 0 || number < options_.outage_after) return false;
  std::lock_guard lock(outage_mutex_);
  if (!outage_start_) outage_start_ = Clock::now();
  return Clock::now() - *outage_start_ < std::chrono::milliseconds(options_.outage_ms);
}

std::optional<std::string> DemoServer::DamagedOnce(const std::string& path) {
  const bool empty = options_.empty_once_paths.count(path) > 0;
  if (!empty && !options_.nul_once_paths.count(path)) return std::nullopt;
  std::lock_guard lock(once_mutex_);
  if (!damaged_paths_served_.insert(path).second) return std::nullopt;
  return empty ? std::string() : std::string(4096, '\0');
}

// Resets the request's connection before any answer, logged as it goes; false
// when its socket cannot be found.
bool DemoServer::ResetConnection(const httplib::Request& req) {
  const int fd = platform::FindConnectionSocket(req.local_port, req.remote_port);
  if (fd < 0) return false;
  log_.Write(req.path, 0, req.get_header_value("User-Agent"), MicrosSince(t_started), t_fault);
  t_logged = true;
  platform::ResetConnection(fd);
  return true;
}

// The connection closes with no answer; where the socket cannot be found
// (Windows), the answer is cut short instead, which a client also sees as no answer.
void DemoServer::CloseUnanswered(const httplib::Request& req, httplib::Response& res) {
  t_fault = "outage";
  if (ResetConnection(req)) return;
  res.set_content_provider(1000, kHtml, [](size_t, size_t, httplib::DataSink&) { return false; });
}

void DemoServer::ApplyListingFaults(const std::string& path, Answer& answer) const {
  const ListingFaults& faults = options_.listing_faults;
  if (faults.empty()) return;
  if (const auto status = faults.status_paths.find(path); status != faults.status_paths.end()) {
    t_fault = "status";
    answer.status = status->second;
    answer.body = answer.status == 404 ? routes_.pages().NotFound() : routes_.pages().ErrorPage(answer.status);
    return;
  }
  if (answer.status != 200) return;
  if (const auto cut = faults.cut_pages.find(path); cut != faults.cut_pages.end()) {
    t_fault = "cut";
    answer.body = CutListing(std::move(answer.body), cut->second);
  } else if (path.compare(0, 11, "/phonebook/") == 0 && path.back() == '/') {
    // Only a category page links to a listing's first page beside a count.
    answer.body = RaiseCounts(LowerCounts(std::move(answer.body), faults.count_less), faults.count_more);
  }
}

bool DemoServer::InNotFoundBurst(const std::string& path) {
  if (options_.not_found_after <= 0 || path.compare(0, 6, "/spot/") != 0) return false;
  const long long number = ++detail_requests_;
  return number >= options_.not_found_after && number < options_.not_found_after + options_.not_found_requests;
}

bool DemoServer::AnswerWall(const httplib::Request& req, httplib::Response& res) {
  std::optional<WallKind> wall = WallFor(options_.walls, req.path);
  if (!wall && options_.notice_after > 0 && requests_ >= options_.notice_after) {
    std::lock_guard lock(outage_mutex_);
    if (!notice_start_) notice_start_ = Clock::now();
    if (Clock::now() - *notice_start_ < std::chrono::milliseconds(options_.notice_ms)) wall = options_.notice_kind;
  }
  if (!wall) return false;
  t_fault = WallKindName(*wall);
  res.status = 200;
  res.set_content(routes_.pages().WallPage(*wall, !options_.bare_walls), kHtml);
  return true;
}

bool DemoServer::RedirectElsewhere(const httplib::Request& req, httplib::Response& res) {
  const LinkSpelling& spelling = options_.link_spelling;
  const bool detail = req.path.starts_with("/spot/") && req.path.ends_with("/");
  if (detail && spelling.redirect_sid && !req.has_param("sid")) {
    t_fault = "redirect";
    res.set_redirect(req.path + "?sid=1", 302);
    return true;
  }
  if (detail && spelling.redirect_index) {
    t_fault = "redirect";
    res.set_redirect(req.path + "index.html", 302);
    return true;
  }
  if (const auto listing = options_.redirected_listings.find(req.path); listing != options_.redirected_listings.end()) {
    t_fault = "redirect";
    res.set_redirect(listing->second, 302);
    return true;
  }
  if (!options_.redirected_paths.count(req.path)) return false;
  const std::string other = routes_.OtherBusinessPath(req.path);
  if (other.empty()) return false;
  t_fault = "redirect";
  res.set_redirect(other, 302);
  return true;
}

// A page of the site, compressed when the request asked for it and the site was told to.
void DemoServer::SetPage(httplib::Response& res, std::string body) {
  if (t_coding != ContentCoding::Identity) {
    if (std::optional<std::string> compressed = Compressed(body, t_coding)) {
      res.set_header("Content-Encoding", CodingName(t_coding));
      res.set_content(std::move(*compressed), kHtml);
      ++compressed_answers_;
      return;
    }
  }
  res.set_content(std::move(body), kHtml);
}

void DemoServer::Handle(const httplib::Request& req, httplib::Response& res) {
  if (options_.latency_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options_.latency_ms));

  if (Unanswered(req.path)) {
    CloseUnanswered(req, res);
    return;
  }
  if (std::optional<std::string> damaged = DamagedOnce(req.path)) {
    t_fault = "damaged";
    res.status = 200;
    res.set_content(std::move(*damaged), kHtml);
    return;
  }

  if (AnswerWall(req, res) || RedirectElsewhere(req, res)) return;

  const std::optional<FailKind> fault = faults_.Next(req.path);
  if (fault) t_fault = FailKindName(*fault);

  if (fault == FailKind::Status500 || fault == FailKind::Status503 || fault == FailKind::Status429) {
    res.status = fault == FailKind::Status500 ? 500 : fault == FailKind::Status503 ? 503 : 429;
    if (res.status != 500) res.set_header("Retry-After", "1");
    res.set_content(routes_.pages().ErrorPage(res.status), kHtml);
    return;
  }
  // Socket not found: the answer is cut short instead, below.
  if (fault == FailKind::Reset && ResetConnection(req)) return;

  // A detail page's other spelling is the page itself.
  std::string path = req.path;
  if (path.starts_with("/spot/") && path.ends_with("/index.html")) path.resize(path.size() - 10);
  demo::Answer answer = routes_.Get(path);
  ApplyListingFaults(req.path, answer);
  if (answer.status == 200) {
    answer.body = Drifted(std::move(answer.body), options_.drifts);
    answer.body = Respelled(std::move(answer.body), options_.link_spelling, req.get_header_value("Host"));
  }
  if (InNotFoundBurst(req.path)) {
    t_fault = "burst";
    answer.status = 404;
    answer.body = routes_.pages().NotFound();
  }
  res.status = answer.status;
  if (!fault) {
    SetPage(res, std::move(answer.body));
    return;
  }

  // A cut-off answer: the headers announce the whole body, half of it follows.
  const bool stall = fault == FailKind::Stall;
  const int fd = stall ? platform::FindConnectionSocket(req.local_port, req.remote_port) : -1;
  auto body = std::make_shared<std::string>(std::move(answer.body));
  const size_t cut = body->size() / 2;
  res.set_content_provider(body->size(), kHtml,
                           [this, body, cut, stall, fd](size_t offset, size_t length, httplib::DataSink& sink) {
                             if (offset < cut) return sink.write(body->data() + offset, std::min(length, cut - offset));
                             if (stall) platform::WaitWhileConnected(fd, options_.stall_ms, stopping_);
                             return false;
                           });
}

}  // namespace korvel::demo
