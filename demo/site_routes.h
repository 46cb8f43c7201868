// Which page answers which site path.
#pragma once

#include <string>
#include <string_view>

#include "demo/pages.h"
#include "demo/site_model.h"

namespace korvel::demo {

struct Answer {
  int status = 200;
  std::string body;
};

class SiteRoutes {
 public:
  explicit SiteRoutes(const SiteModel& model) : model_(model), pages_(model) {}

  // path as requested, with its leading "/" (no query).
  Answer Get(std::string_view path) const;
  const Pages& pages() const { return pages_; }

 private:
  const SiteModel& model_;
  Pages pages_;
};

}  // namespace korvel::demo
