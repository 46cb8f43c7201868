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
  // For a detail page's path, the path of the next business of the same
  // listing (the previous one for the last); empty for any other path.
  std::string OtherBusinessPath(std::string_view path) const;

 private:
  const SiteModel& model_;
  Pages pages_;
};

}  // namespace korvel::demo
