// Settings every test program starts with, inherited by the programs it runs.
#include <cstdlib>

namespace {

// Retries of failed pages wait milliseconds instead of seconds, unless the
// caller of the tests asked otherwise.
const bool kShortRetries = [] {
  ::setenv("KORVEL_RETRY_BASE_MS", "20", 0);
  return true;
}();

}  // namespace
