// Where the window's runs and refreshes connect.
#pragma once

#include <string>

#include "common/connection_settings.h"

namespace korvel::app {

// As the command line chooses it from the saved connection, with
// built_in_root standing for the build's own site root.
korvel::Connection WindowConnection(const korvel::SavedConnection& saved, const std::string& built_in_root);

}  // namespace korvel::app
