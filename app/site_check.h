// Whether anything answers where the runs would connect, asked once and
// briefly before a run when no site was set: 「接続先未設定」 then comes at
// once, not after a run's tries of its first page (its retry count in red).
#pragma once

#include "common/connection_settings.h"

namespace korvel::app {

// False when the site's root cannot be reached at all (nothing listens there).
bool SomethingAnswersAt(const Connection& connection);

}  // namespace korvel::app
