// Settings every test program starts with, inherited by the programs it runs.
#include <cstdlib>

namespace {

// Retries of failed pages wait milliseconds instead of seconds, unless the
// caller of the tests asked otherwise.
const bool kShortRetries = [] {
  ::setenv("KORVEL_RETRY_BASE_MS", "20", 0);
  // The same for the waits for a site that stopped answering (and their limit).
  ::setenv("KORVEL_SITE_WAIT_MS", "50", 0);
  return true;
}();

}  // namespace
