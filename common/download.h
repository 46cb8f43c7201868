// Downloading one page of the directory site into a file.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>

namespace korvel {

enum class DownloadError {
  None,
  Refused,      // connection refused or reset before an answer
  Dns,          // host name not found
  Tls,          // certificate or handshake failure
  Timeout,      // connect time-out or stall
  TooLarge,     // body above the size cap
  BadRedirect,  // redirect to another scheme or too many redirects
  Truncated,    // connection cut before the announced end of the body
  Cancelled,    // the stop request arrived during the transfer
  FileError,    // the target file could not be written
  Other,
};

struct DownloadResult {
  DownloadError error = DownloadError::None;
  long http_status = 0;          // 0 when no answer arrived
  std::string message;           // human-readable reason when error != None
  long long retry_after_s = -1;  // Retry-After of the answer, when given in seconds
  bool ok() const { return error == DownloadError::None; }
  // Failed at the transport level (no usable answer from the site).
  bool transport_failure() const { return error != DownloadError::None && error != DownloadError::FileError; }
};

// Limits of one download. Tests shorten them.
struct DownloadLimits {
  long connect_timeout_s = 30;
  long stall_timeout_s = 60;          // no byte received for this long
  std::size_t max_bytes = 32u << 20;  // body size cap
  long max_redirects = 10;
};

// Process-wide limits used by every download.
DownloadLimits& CurrentDownloadLimits();

// The user agent of download number n (from 0) of a process, and the generator
// state that produces it.
const char* UserAgentAt(int index);
int NextUserAgentIndex();  // advances the process-wide generator
void ResetUserAgentSequence();  // for tests: behave like a fresh process

// Fetches address with GET into target. The target is removed before the
// request, so a failed download reads as a page without lines; the body is
// written to a temporary name beside it and renamed on success. Any HTTP status
// is saved like a page. cancel, when given, aborts the transfer within a second.
DownloadResult DownloadToFile(const std::string& address, const std::filesystem::path& target,
                              const std::atomic<bool>* cancel = nullptr);

const char* DownloadErrorName(DownloadError e);

// Closes the connections kept open for later downloads (end of a run or command).
void ReleaseIdleConnections();

}  // namespace korvel
