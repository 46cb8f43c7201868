// Rebuilds T02_CITY from the address pages of the 47 prefectures.
#pragma once

#include "refresh/refresh_run.h"

namespace korvel {

// The whole command behind the window's municipality button. Shows
// "N/47 取得中..." after each prefecture and leaves the last text in place; the
// caller shows "終了" on commit, the failure it reports otherwise.
RefreshResult RefreshAreas(RefreshContext& ctx);

}  // namespace korvel
