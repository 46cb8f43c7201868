// Settings every test program starts with, inherited by the programs it runs.
#include <cstdlib>
#include <initializer_list>

namespace {

// Retries of failed pages wait milliseconds instead of seconds, unless the
// caller of the tests asked otherwise.
const bool kShortRetries = [] {
  ::setenv("KORVEL_RETRY_BASE_MS", "20", 0);
  // The same for the waits for a site that stopped answering (and their limit).
  ::setenv("KORVEL_SITE_WAIT_MS", "50", 0);
  // The tests' sites are on 127.0.0.1: a proxy of the machine's environment
  // must not stand between (the proxy tests set their own).
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
  return true;
}();

}  // namespace
