// Rebuilds T03_CATEGORY from the site's category index and genre pages: each
// genre row followed by the rows of its kinds of business.
#pragma once

#include "refresh/refresh_run.h"

namespace korvel {

// The whole command behind the window's category button. Shows "N" +
// "カテゴリ情報 取得中..." after each genre and clears the status at the end;
// the caller shows "完了" on commit, the failure it reports otherwise.
RefreshResult RefreshCategories(RefreshContext& ctx);

}  // namespace korvel
