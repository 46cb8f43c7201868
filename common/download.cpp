#include "common/download.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include "common/text.h"
#include "platform/system_proxy.h"

namespace korvel {

namespace {

using Clock = std::chrono::steady_clock;

const char* const kUserAgents[5] = {
    "Mozilla/5.0 (Windows NT 6.2; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/52.0.2743.116 Safari/537.36 Edge/15.15063",
    "Mozilla/5.0 (Windows NT 6.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/52.0.2743.116 Safari/537.36 Edge/15.15063",
    "Mozilla/5.0 (Windows NT 6.3; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/51.0.2704.79 Safari/537.36 Edge/14.14393",
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/64.0.3282.140 Safari/537.36 Edge/17.17134",
    "Mozilla/5.0 (Windows NT 5.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/58.0.3029.110 Safari/537.36 Edge/16.16299",
};

struct Origin {
  std::string scheme, host, port;
  bool operator==(const Origin&) const = default;
};

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Scheme, host and port (the scheme's default when not written) of an address.
std::optional<Origin> OriginOf(const std::string& address) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return std::nullopt;
  Origin origin;
  const std::pair<CURLUPart, std::string*> parts[] = {
      {CURLUPART_SCHEME, &origin.scheme}, {CURLUPART_HOST, &origin.host}, {CURLUPART_PORT, &origin.port}};
  for (const auto& [part, out] : parts) {
    char* text = nullptr;
    if (curl_url_get(url.get(), part, &text, CURLU_DEFAULT_PORT) != CURLUE_OK) return std::nullopt;
    *out = Lower(text);
    curl_free(text);
  }
  return origin;
}

bool IsRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

DownloadResult Failure(DownloadError error, std::string message) {
  DownloadResult result;
  result.error = error;
  result.failure.kind = error;
  result.message = std::move(message);
  return result;
}

}  // namespace

// What the callbacks of the handle share with Get.
struct Downloader::State {
  CURL* curl = nullptr;
  char errbuf[CURL_ERROR_SIZE] = "";
  std::string* body = nullptr;
  size_t cap = 0;
  bool too_large = false;
  const std::atomic<bool>* cancel = nullptr;
  std::chrono::milliseconds gap{0};
  bool gap_from_start = false;
  std::optional<Clock::time_point> last_request;  // the end of the previous request, or its start while it runs
  int requests = 0;
  // The site the proxy was chosen for, and the proxy as messages name it
  // (empty: a direct connection).
  std::optional<Origin> proxy_site;
  std::string proxy_name;
  // The user-agent generator of this client, never seeded: its first pages
  // show the same agents as a fresh program's.
  uint32_t user_agent_state = 0;

  bool Cancelled() const { return cancel != nullptr && cancel->load(); }
};

namespace {

size_t OnBody(char* data, size_t size, size_t nmemb, void* userdata) {
  auto* state = static_cast<Downloader::State*>(userdata);
  const size_t n = size * nmemb;
  if (state->body->size() + n > state->cap) {
    state->too_large = true;
    return 0;  // aborts the transfer
  }
  try {
    state->body->append(data, n);
  } catch (const std::bad_alloc&) {
    return 0;  // ends the transfer as a local error
  }
  return n;
}

int OnProgress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Downloader::State*>(userdata)->Cancelled() ? 1 : 0;
}

// Runs before every request the handle sends, including one the library sends
// again by itself on a fresh connection after a reused one died: each waits
// the gap and is counted.
int BeforeRequest(void* userdata, char*, char*, int, int) {
  auto* state = static_cast<Downloader::State*>(userdata);
  if (state->last_request) {
    const Clock::time_point due = *state->last_request + state->gap;
    for (Clock::time_point now = Clock::now(); now < due; now = Clock::now()) {
      if (state->Cancelled()) return CURL_PREREQFUNC_ABORT;
      std::this_thread::sleep_for(std::min<Clock::duration>(due - now, std::chrono::milliseconds(50)));
    }
  }
  if (state->Cancelled()) return CURL_PREREQFUNC_ABORT;
  ++state->requests;
  state->last_request = Clock::now();
  return CURL_PREREQFUNC_OK;
}

DownloadError Classify(CURLcode code, const Downloader::State& state) {
  switch (code) {
    case CURLE_OK: return DownloadError::None;
    case CURLE_COULDNT_RESOLVE_HOST: return DownloadError::Dns;
    case CURLE_COULDNT_RESOLVE_PROXY: return DownloadError::ProxyUnreachable;
    // Through a proxy, the only connection the library opens is the proxy's.
    case CURLE_COULDNT_CONNECT:
      return state.proxy_name.empty() ? DownloadError::Refused : DownloadError::ProxyUnreachable;
    case CURLE_OPERATION_TIMEDOUT: return DownloadError::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return DownloadError::Tls;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return DownloadError::BadAddress;
    case CURLE_FILESIZE_EXCEEDED: return DownloadError::TooLarge;
    case CURLE_ABORTED_BY_CALLBACK: return DownloadError::Cancelled;
    case CURLE_PARTIAL_FILE: return DownloadError::Truncated;
    case CURLE_OUT_OF_MEMORY: return DownloadError::LocalError;
    case CURLE_WRITE_ERROR:
      if (state.too_large) return DownloadError::TooLarge;
      return DownloadError::LocalError;
    // The site took the connection and dropped it: before any byte of an
    // answer a reset, after some a page cut short.
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR: return state.body->empty() ? DownloadError::Reset : DownloadError::Truncated;
    default: return DownloadError::Other;
  }
}

}  // namespace

bool DownloadResult::transport_failure() const {
  switch (error) {
    case DownloadError::Refused:
    case DownloadError::Reset:
    case DownloadError::Dns:
    case DownloadError::Tls:
    case DownloadError::Timeout:
    case DownloadError::Truncated:
    case DownloadError::Other:
    case DownloadError::ProxyUnreachable:
    case DownloadError::ProxyAuth: return true;
    default: return false;
  }
}

void InitDownloads() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

const char* UserAgentAt(int index) { return kUserAgents[index]; }

const char* DownloadErrorName(DownloadError e) {
  switch (e) {
    case DownloadError::None: return "ok";
    case DownloadError::Refused: return "connection refused";
    case DownloadError::Reset: return "connection reset";
    case DownloadError::Dns: return "host not found";
    case DownloadError::Tls: return "TLS failure";
    case DownloadError::Timeout: return "time-out";
    case DownloadError::Truncated: return "page cut short";
    case DownloadError::Other: return "transfer failed";
    case DownloadError::ProxyUnreachable: return "proxy not reached";
    case DownloadError::ProxyAuth: return "proxy wants credentials";
    case DownloadError::TooLarge: return "page too large";
    case DownloadError::BadRedirect: return "redirect refused";
    case DownloadError::BadAddress: return "address not usable";
    case DownloadError::Cancelled: return "cancelled";
    case DownloadError::LocalError: return "local error";
  }
  return "?";
}

namespace {

bool HoldsCredentials(const std::string& proxy) { return ShownProxy(proxy) != proxy; }

// A proxy as messages name it: host and port, without scheme or credentials.
std::string ProxyName(const std::string& proxy) {
  std::string name = ShownProxy(proxy);
  if (const size_t scheme = name.find("://"); scheme != std::string::npos) name.erase(0, scheme + 3);
  if (!name.empty() && name.back() == '/') name.pop_back();
  return name;
}

// The proxy libcurl takes from the environment for an address's scheme, as
// messages name it; empty when there is none or no_proxy passes the host by.
std::string EnvironmentProxy(const Origin& site) {
  const auto env = [](const char* name) -> std::string {
    const char* value = std::getenv(name);
    return value ? value : "";
  };
  const std::string no_proxy = env("no_proxy").empty() ? env("NO_PROXY") : env("no_proxy");
  size_t start = 0;
  while (start <= no_proxy.size()) {
    const size_t end = std::min(no_proxy.find(',', start), no_proxy.size());
    std::string entry = Trim(std::string_view(no_proxy).substr(start, end - start));
    if (!entry.empty() && entry.front() == '.') entry.erase(0, 1);
    entry = Lower(entry);
    if (entry == "*" || (!entry.empty() && (site.host == entry || site.host.ends_with("." + entry)))) return "";
    start = end + 1;
  }
  // libcurl reads only the lower-case name for plain http.
  std::string proxy = site.scheme == "https" ? (env("https_proxy").empty() ? env("HTTPS_PROXY") : env("https_proxy"))
                                             : env("http_proxy");
  if (proxy.empty()) proxy = env("all_proxy").empty() ? env("ALL_PROXY") : env("all_proxy");
  return ProxyName(proxy);
}

// Credentials for a proxy that asks: those written in its address, else the
// user's Windows logon where the HTTP library can send it (SSPI).
void AnswerProxyLogon(CURL* curl, bool credentials_given) {
  const bool sspi = (curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_SSPI) != 0;
  if (!credentials_given && sspi) {
    curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_NEGOTIATE | CURLAUTH_NTLM));
    curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, ":");
    return;
  }
  curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, static_cast<char*>(nullptr));
  curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
}

// Points the handle at the proxy the choice names for address (the system's
// settings are asked once per site: a configuration script may take seconds).
void UseProxy(Downloader::State& state, const ProxyChoice& choice, const std::string& address) {
  CURL* curl = state.curl;
  std::string proxy;
  switch (choice.mode) {
    case ProxyMode::None: break;
    case ProxyMode::Given: proxy = choice.address; break;
    case ProxyMode::System: {
      const platform::SystemProxy system = platform::SystemProxyFor(address);
      if (system.kind == platform::SystemProxy::Kind::Environment) {
        // libcurl reads http_proxy, no_proxy and the like itself.
        curl_easy_setopt(curl, CURLOPT_PROXY, static_cast<char*>(nullptr));
        curl_easy_setopt(curl, CURLOPT_NOPROXY, static_cast<char*>(nullptr));
        const std::optional<Origin> site = OriginOf(address);
        state.proxy_name = site ? EnvironmentProxy(*site) : "";
        AnswerProxyLogon(curl, true);  // credentials, if any, come within the environment's address
        return;
      }
      if (system.kind == platform::SystemProxy::Kind::Proxy) proxy = system.address;
      break;
    }
  }
  // "": a direct connection; either way the environment's proxy and no_proxy have no say.
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
  state.proxy_name = ProxyName(proxy);
  if (!proxy.empty()) AnswerProxyLogon(curl, HoldsCredentials(proxy));
}

bool ProxyAskedForCredentials(const Downloader::State& state, long http_status) {
  if (state.proxy_name.empty()) return false;
  long connect_status = 0;
  curl_easy_getinfo(state.curl, CURLINFO_HTTP_CONNECTCODE, &connect_status);
  return http_status == 407 || connect_status == 407;
}

// What the handle knows of a failed transfer, as data.
DownloadFailure FailureOf(DownloadError error, CURLcode code, const Downloader::State& state) {
  DownloadFailure failure;
  failure.kind = error;
  failure.client_code = static_cast<int>(code);
  long os_error = 0;
  if (curl_easy_getinfo(state.curl, CURLINFO_OS_ERRNO, &os_error) == CURLE_OK && os_error != 0)
    failure.system_error = std::error_code(static_cast<int>(os_error), std::system_category());
  if (error == DownloadError::ProxyUnreachable || error == DownloadError::ProxyAuth) failure.proxy = state.proxy_name;
  if (error == DownloadError::TooLarge) failure.limit = static_cast<long>(state.cap);
  return failure;
}

std::string FailureMessage(DownloadError error, const Downloader::State& state) {
  const std::string detail = state.errbuf[0] ? std::string(" (") + state.errbuf + ")" : "";
  const std::string proxy = state.proxy_name.empty() ? "the proxy" : "the proxy " + state.proxy_name;
  switch (error) {
    case DownloadError::ProxyUnreachable: return proxy + " could not be reached" + detail;
    case DownloadError::ProxyAuth:
      return proxy +
             " refused the request for want of credentials (HTTP 407); give a user name and password in the "
             "proxy's address (http://user:password@host:port)";
    default: return std::string(DownloadErrorName(error)) + (state.errbuf[0] ? std::string(": ") + state.errbuf : "");
  }
}

void SetUpHandle(Downloader::State* state) {
  CURL* curl = curl_easy_init();
  state->curl = curl;
  if (!curl) return;
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);  // followed in Get, hop by hop
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, state);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, state);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, BeforeRequest);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, state);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, state->errbuf);
  // Pages travel compressed when the HTTP library can decode them (a quarter of
  // the bytes). The body callback gets the decoded bytes, so the size cap holds
  // for the page itself, however small its compressed form.
  if ((curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_LIBZ) != 0)
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
}

// Advances the client's generator to the index of its next user agent.
int NextUserAgentIndex(uint32_t& state) {
  state = state * 134775813u + 1u;
  return static_cast<int>((static_cast<uint64_t>(state) * 5u) >> 32);
}

void MarkTimedOut(DownloadResult& result, const DownloadLimits& limits) {
  result.error = DownloadError::Timeout;
  result.failure = Failure(DownloadError::Timeout, "").failure;
  result.failure.limit = limits.deadline_s;
  result.message = "time-out: no whole answer within " + std::to_string(limits.deadline_s) + " s";
}

// One request to url within left_ms: its status, its Retry-After and how it ended.
void PerformOnce(Downloader::State& state, const std::string& url, long long left_ms, DownloadResult& result) {
  CURL* curl = state.curl;
  state.body->clear();
  state.too_large = false;
  state.errbuf[0] = '\0';
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(left_ms));
  const CURLcode code = curl_easy_perform(curl);
  if (!state.gap_from_start) state.last_request = Clock::now();
  result.http_status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.http_status);
  result.retry_after_s = -1;
  curl_off_t retry_after = -1;
  if (curl_easy_getinfo(curl, CURLINFO_RETRY_AFTER, &retry_after) == CURLE_OK && retry_after > 0)
    result.retry_after_s = retry_after;
  result.error = Classify(code, state);
  if (ProxyAskedForCredentials(state, result.http_status)) result.error = DownloadError::ProxyAuth;
  if (!result.ok()) {
    result.failure = FailureOf(result.error, code, state);
    result.message = FailureMessage(result.error, state);
  }
}

// Whether the redirect after hop to next is refused (too many, or off the
// site); result then says why.
bool RefuseRedirect(DownloadResult& result, const DownloadLimits& limits, long hop, const std::string& next,
                    const Origin& site) {
  if (hop == limits.max_redirects) {
    result.error = DownloadError::BadRedirect;
    result.failure = Failure(DownloadError::BadRedirect, "").failure;
    result.failure.limit = limits.max_redirects;
    result.message = "redirect refused: more than " + std::to_string(limits.max_redirects) + " redirects";
    return true;
  }
  if (OriginOf(next) != site) {
    result.error = DownloadError::BadRedirect;
    result.failure = Failure(DownloadError::BadRedirect, "").failure;
    result.failure.redirect_target = next;
    result.message = "redirect refused: " + next + " is not on the site";
    return true;
  }
  return false;
}

}  // namespace

Downloader::Downloader(const DownloadLimits& limits, const ProxyChoice& proxy)
    : state_(new State), limits_(limits), proxy_(proxy) {
  InitDownloads();
  SetUpHandle(state_);
}

Downloader::~Downloader() {
  if (state_->curl) curl_easy_cleanup(state_->curl);  // closes the kept connection
  delete state_;
}

DownloadResult Downloader::Get(const std::string& address, std::string& body, const std::atomic<bool>* cancel) {
  body.clear();
  State& state = *state_;
  CURL* curl = state.curl;
  if (!curl) return Failure(DownloadError::LocalError, "cannot create an HTTP client");
  const DownloadLimits& limits = limits_;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits.deadline_s);
  const std::optional<Origin> site = OriginOf(address);
  if (!site) return Failure(DownloadError::BadAddress, "address not usable: " + address);

  state.body = &body;
  state.cap = limits.max_bytes;
  state.cancel = cancel;
  state.gap = gap_;
  state.gap_from_start = gap_from_start_;
  state.requests = 0;
  if (state.proxy_site != site) {
    UseProxy(state, proxy_, address);
    state.proxy_site = site;
  }
  curl_easy_setopt(curl, CURLOPT_USERAGENT, UserAgentAt(NextUserAgentIndex(state.user_agent_state)));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connect_timeout_s);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.stall_timeout_s);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));

  DownloadResult result;
  std::string url = address;
  for (long hop = 0;; ++hop) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      MarkTimedOut(result, limits);
      break;
    }
    PerformOnce(state, url, left, result);
    if (!result.ok() || !IsRedirectStatus(result.http_status)) break;
    char* location = nullptr;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    if (location == nullptr) break;  // a redirect status without a target reads as a page
    const std::string next = location;
    if (RefuseRedirect(result, limits, hop, next, *site)) break;
    url = next;
  }
  // A try that never reached the site (refused, no such host) still counts as one.
  result.requests = std::max(state.requests, 1);
  result.final_address = url;
  state.body = nullptr;
  state.cancel = nullptr;
  // Every byte of an answer is kept, zero bytes included: whoever reads the
  // page decides what a damaged byte costs.
  if (!result.ok()) body.clear();
  return result;
}

}  // namespace korvel
