// Standard error set aside while a library call runs: for a library that
// prints its own messages for failures that we report in our own words.
#pragma once

#include <functional>

namespace korvel::platform {

// Runs work with standard error going nowhere, then puts it back. It is the
// process's: whatever another thread writes there meanwhile is lost too.
void WithoutStandardError(const std::function<void()>& work);

}  // namespace korvel::platform
