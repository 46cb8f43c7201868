// Rebuilds T03_CATEGORY from the site's category index and genre pages: each
// genre row followed by the rows of its kinds of business.
#pragma once

#include <string>

#include "refdb/refresh_run.h"

namespace korvel {

// The code of a genre line or kind line, cut from its converted text; empty
// when the line carries none.
std::string CutCategoryCode(const std::string& converted);

// The whole command behind btnGetCtgr. Shows "N" + "カテゴリ情報 取得中..."
// after each genre and clears the status at the end; the caller shows "完了"
// on commit, the failure it reports otherwise.
RefreshResult RefreshCategories(RefreshContext& ctx);

}  // namespace korvel
