// Rebuilds T02_CITY from the address pages of the 47 prefectures.
#pragma once

#include <string>

#include "refdb/refresh_run.h"

namespace korvel {

// The municipality code and name cut from the converted text of a link line;
// either may come out empty.
std::string CutCityCode(const std::string& converted);
std::string CutCityName(const std::string& converted);

// The address page of prefecture number n: site root + "address/NN/".
std::string AddressPageAddress(const std::string& site_root, int area_id);

// The whole command behind btnGetAreas. Shows "N/47 取得中..." after each
// prefecture and leaves the last text in place; the caller shows "終了" on
// commit, the failure it reports otherwise.
RefreshResult RefreshAreas(RefreshContext& ctx);

}  // namespace korvel
