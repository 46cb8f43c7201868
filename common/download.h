// Downloading pages of the directory site into memory.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <system_error>

#include "common/connection_settings.h"

namespace korvel {

enum class DownloadError {
  None,
  // The site could not be reached or did not answer whole (transport failures).
  Refused,    // connection refused: nothing listens at the site's port
  Reset,      // the site reset or closed the connection before any answer
  Dns,        // host name not found
  Tls,        // certificate or handshake failure
  Timeout,    // connect time-out, stall or overall deadline
  Truncated,  // connection cut before the announced end of the body
  Other,      // any other transfer failure
  // The proxy in the way: the site was never asked.
  ProxyUnreachable,  // the proxy's host not found or its port closed
  ProxyAuth,         // the proxy asked for credentials (HTTP 407) and took none it was given
  // The site answered, but not with a page we take.
  TooLarge,     // body above the size cap
  BadRedirect,  // redirect off the site (scheme, host or port), to a bad address, or too many
  BadAddress,   // the address itself cannot be requested
  // Our side.
  Cancelled,   // the stop request arrived before or during the transfer
  LocalError,  // the HTTP client could not be set up
};

// Why a download gave no answer, as data for whoever words it: the kind, the
// HTTP client's own code and the system's error beneath it (errno, or a
// Windows socket error), and what the kind concerns.
struct DownloadFailure {
  DownloadError kind = DownloadError::None;
  int client_code = 0;           // the HTTP client's code (CURLcode), 0 when none
  std::error_code system_error;  // the system's error under the transfer, when it told one
  std::string proxy;             // a proxy failure: the proxy as host:port, empty when not known
  std::string redirect_target;   // BadRedirect: where it led; empty for too many redirects
  long limit = 0;                // TooLarge: the byte cap; Timeout: the deadline in seconds, 0 for a stall
                                 // or connect time-out; BadRedirect: the redirect cap
  bool operator==(const DownloadFailure&) const = default;
};

struct DownloadResult {
  DownloadError error = DownloadError::None;
  long http_status = 0;          // 0 when no answer arrived
  std::string message;           // an English diagnostic for logs when error != None
  DownloadFailure failure;       // when error != None: what happened, kind included
  long long retry_after_s = -1;  // Retry-After of the answer, when given in seconds
  int requests = 0;              // requests sent (redirect hops and re-sends included); at least 1
  std::string final_address;     // the address that gave the answer, after any redirects
  bool ok() const { return error == DownloadError::None; }
  // Failed at the transport level: no usable answer from the site.
  bool transport_failure() const;
};

// Limits of each download of a Downloader. Tests shorten them.
struct DownloadLimits {
  long connect_timeout_s = 30;
  long stall_timeout_s = 60;          // no byte received for this long
  long deadline_s = 120;              // the whole download, redirect hops included
  std::size_t max_bytes = 32u << 20;  // body size cap, of the decoded page when it came compressed
  long max_redirects = 10;
};

// Sets up the HTTP library; call once at the start of main, before any thread
// (downloads also call it, for tests and tools that do not).
void InitDownloads();

// One of the user agents a client takes in turn; each client (Downloader)
// follows the same fixed sequence from its first download.
const char* UserAgentAt(int index);

// One HTTP client for a run or a command: one handle reused for every page, so
// its connection to the site stays open between pages. Not for use by two
// threads at once.
class Downloader {
 public:
  // proxy: how to connect; the system's settings by default.
  explicit Downloader(const DownloadLimits& limits = {}, const ProxyChoice& proxy = {});
  ~Downloader();
  Downloader(const Downloader&) = delete;
  Downloader& operator=(const Downloader&) = delete;

  // Every request sent (a redirect hop or a re-send of the HTTP library
  // included) waits until at least gap after the end of the previous one, or,
  // counted from starts, after the start of the previous one.
  void SetMinimumGap(std::chrono::milliseconds gap, bool from_start = false) {
    gap_ = gap;
    gap_from_start_ = from_start;
  }

  // Fetches address with GET into body (replaced). Redirects are followed here,
  // hop by hop, only to the same scheme, host and port as address, at most
  // max_redirects. Any final HTTP status is a page; the body holds every byte of
  // it. On failure body is empty. cancel, when given, aborts within a second.
  DownloadResult Get(const std::string& address, std::string& body, const std::atomic<bool>* cancel = nullptr);

  struct State;  // the handle and what its callbacks share

 private:
  State* state_;
  DownloadLimits limits_;
  ProxyChoice proxy_;
  std::chrono::milliseconds gap_{0};
  bool gap_from_start_ = false;
};

// An English name of the kind, for logs and diagnostics.
const char* DownloadErrorName(DownloadError e);

}  // namespace korvel
