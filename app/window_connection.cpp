/*
 * Lets ChooseConnection weigh the saved connection, then puts built_in_root in place of a site
 * root that came from the build.
 */
#include "app/window_connection.h"

namespace korvel::app {

korvel::Connection WindowConnection(const korvel::SavedConnection& saved, const std::string& built_in_root) {
  korvel::Connection connection = korvel::ChooseConnection({}, saved);
  if (connection.site_root_source == korvel::SiteRootSource::Build) connection.site_root = built_in_root;
  return connection;
}

}  // namespace korvel::app
