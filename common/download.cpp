#include "common/download.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <system_error>

#include "platform/path_text.h"
#include "platform/stdio_file.h"

namespace korvel {

namespace {

const char* const kUserAgents[5] = {
    "Mozilla/5.0 (Windows NT 6.2; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/52.0.2743.116 Safari/537.36 Edge/15.15063",
    "Mozilla/5.0 (Windows NT 6.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/52.0.2743.116 Safari/537.36 Edge/15.15063",
    "Mozilla/5.0 (Windows NT 6.3; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/51.0.2704.79 Safari/537.36 Edge/14.14393",
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/64.0.3282.140 Safari/537.36 Edge/17.17134",
    "Mozilla/5.0 (Windows NT 5.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/58.0.3029.110 Safari/537.36 Edge/16.16299",
};

// One generator for the whole process, never seeded.
std::atomic<uint32_t> g_ua_state{0};

constexpr size_t kBlock = 1000;

// Re-blocks the body into 1000-byte blocks and writes each up to its first zero
// byte, as a reader with a 1000-byte buffer would.
struct Sink {
  std::FILE* file = nullptr;
  char block[kBlock];
  size_t filled = 0;
  size_t total = 0;
  size_t cap = 0;
  bool too_large = false;
  bool write_failed = false;
  const std::atomic<bool>* cancel = nullptr;

  void FlushBlock() {
    if (filled == 0) return;
    const void* zero = std::memchr(block, 0, filled);
    const size_t n = zero ? static_cast<const char*>(zero) - block : filled;
    if (n && std::fwrite(block, 1, n, file) != n) write_failed = true;
    filled = 0;
  }
};

size_t OnBody(char* data, size_t size, size_t nmemb, void* userdata) {
  auto* sink = static_cast<Sink*>(userdata);
  const size_t n = size * nmemb;
  sink->total += n;
  if (sink->total > sink->cap) {
    sink->too_large = true;
    return 0;  // aborts the transfer
  }
  for (size_t done = 0; done < n;) {
    const size_t take = std::min(kBlock - sink->filled, n - done);
    std::memcpy(sink->block + sink->filled, data + done, take);
    sink->filled += take;
    done += take;
    if (sink->filled == kBlock) sink->FlushBlock();
  }
  return sink->write_failed ? 0 : n;
}

int OnProgress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* sink = static_cast<Sink*>(userdata);
  return (sink->cancel && sink->cancel->load()) ? 1 : 0;
}

DownloadError Classify(CURLcode code, const Sink& sink) {
  switch (code) {
    case CURLE_OK: return DownloadError::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return DownloadError::Dns;
    case CURLE_COULDNT_CONNECT: return DownloadError::Refused;
    case CURLE_OPERATION_TIMEDOUT: return DownloadError::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return DownloadError::Tls;
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_UNSUPPORTED_PROTOCOL: return DownloadError::BadRedirect;
    case CURLE_FILESIZE_EXCEEDED: return DownloadError::TooLarge;
    case CURLE_ABORTED_BY_CALLBACK: return DownloadError::Cancelled;
    case CURLE_PARTIAL_FILE: return DownloadError::Truncated;
    case CURLE_WRITE_ERROR:
      if (sink.too_large) return DownloadError::TooLarge;
      return DownloadError::FileError;
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR: return sink.total ? DownloadError::Truncated : DownloadError::Refused;
    default: return DownloadError::Other;
  }
}

// Every download gets a fresh handle, but the handles share one connection
// cache (and DNS cache), so a run does not open a new connection per page.
std::mutex g_share_locks[CURL_LOCK_DATA_LAST];
std::shared_mutex g_share_users;  // downloads hold it shared; replacing the share holds it alone
CURLSH* g_share = nullptr;

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void*) { g_share_locks[data].lock(); }
void UnlockShare(CURL*, curl_lock_data data, void*) { g_share_locks[data].unlock(); }

CURLSH* NewShare() {
  CURLSH* share = curl_share_init();
  if (share) {
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, LockShare);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, UnlockShare);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  }
  return share;
}

void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    g_share = NewShare();
  });
}

}  // namespace

void ReleaseIdleConnections() {
  GlobalInitOnce();
  std::unique_lock lock(g_share_users);
  if (g_share) curl_share_cleanup(g_share);
  g_share = NewShare();
}

DownloadLimits& CurrentDownloadLimits() {
  static DownloadLimits limits;
  return limits;
}

const char* UserAgentAt(int index) { return kUserAgents[index]; }

int NextUserAgentIndex() {
  uint32_t state = g_ua_state.load();
  uint32_t next;
  do {
    next = state * 134775813u + 1u;
  } while (!g_ua_state.compare_exchange_weak(state, next));
  return static_cast<int>((static_cast<uint64_t>(next) * 5u) >> 32);
}

void ResetUserAgentSequence() { g_ua_state = 0; }

const char* DownloadErrorName(DownloadError e) {
  switch (e) {
    case DownloadError::None: return "ok";
    case DownloadError::Refused: return "connection refused";
    case DownloadError::Dns: return "host not found";
    case DownloadError::Tls: return "TLS failure";
    case DownloadError::Timeout: return "time-out";
    case DownloadError::TooLarge: return "page too large";
    case DownloadError::BadRedirect: return "redirect refused";
    case DownloadError::Truncated: return "page cut short";
    case DownloadError::Cancelled: return "cancelled";
    case DownloadError::FileError: return "page file not writable";
    case DownloadError::Other: return "transfer failed";
  }
  return "?";
}

DownloadResult DownloadToFile(const std::string& address, const std::filesystem::path& target,
                              const std::atomic<bool>* cancel) {
  GlobalInitOnce();
  DownloadResult result;
  const char* agent = UserAgentAt(NextUserAgentIndex());
  const DownloadLimits limits = CurrentDownloadLimits();

  // A failed download must never leave an earlier page to be read as this one.
  std::error_code ec;
  std::filesystem::remove(target, ec);
  std::filesystem::path part = target;
  part += ".part";

  CURL* curl = curl_easy_init();
  if (!curl) {
    result.error = DownloadError::Other;
    result.message = "cannot create an HTTP client";
    return result;
  }
  Sink sink;
  sink.cap = limits.max_bytes;
  sink.cancel = cancel;
  sink.file = platform::OpenStdioFile(part, "wb");
  if (!sink.file) {
    curl_easy_cleanup(curl);
    result.error = DownloadError::FileError;
    result.message = "cannot create " + platform::PathToUtf8(part);
    return result;
  }
  char errbuf[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, agent);
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_PROXY, "");  // direct connection, never a proxy
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits.max_redirects);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connect_timeout_s);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.stall_timeout_s);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);

  std::shared_lock share_lock(g_share_users);
  if (g_share) curl_easy_setopt(curl, CURLOPT_SHARE, g_share);
  const CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) sink.FlushBlock();
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.http_status);
  curl_off_t retry_after = -1;
  if (curl_easy_getinfo(curl, CURLINFO_RETRY_AFTER, &retry_after) == CURLE_OK && retry_after > 0)
    result.retry_after_s = retry_after;
  curl_easy_cleanup(curl);
  share_lock.unlock();

  const bool closed = std::fclose(sink.file) == 0;
  result.error = Classify(code, sink);
  if (result.ok() && (sink.write_failed || !closed)) result.error = DownloadError::FileError;
  if (result.ok()) {
    std::filesystem::rename(part, target, ec);
    if (ec) {
      result.error = DownloadError::FileError;
      result.message = "cannot write " + platform::PathToUtf8(target) + ": " + ec.message();
    }
  } else if (result.message.empty()) {
    result.message = std::string(DownloadErrorName(result.error)) + (*errbuf ? std::string(": ") + errbuf : "");
  }
  if (!result.ok()) std::filesystem::remove(part, ec);
  return result;
}

}  // namespace korvel
