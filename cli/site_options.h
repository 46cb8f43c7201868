// --site, --proxy and --pause, shared by the commands that download pages, and
// the check of the settings every such command makes before its first request.
#pragma once

#include <optional>
#include <string>

#include "common/connection_settings.h"

namespace CLI {
class App;
}

namespace korvel::cli {

struct SiteOptions {
  std::string site;   // empty: KORVEL_SITE_ROOT, the settings file's or the build's site root
  std::string proxy;  // "none" or an address; empty: the settings file's choice
  int pause_ms = -1;  // negative: the build's pause
};

// pause_default: the help's words for the pause when --pause is not given;
// empty for the build's pause.
void AddSiteOptions(CLI::App& cmd, SiteOptions& options, const std::string& pause_default = {});

// Chooses the connection from the options, the environment and the settings
// file (krv.ini), puts it in force for this process and checks that a run can
// start: valid settings, the environment's included even where an option hides
// them. A usage error's text when not.
std::optional<std::string> ApplySiteOptions(const SiteOptions& options, Connection& chosen);

// The lines that tell a user of a build left at the demo site's address how to
// name the directory site (UTF-8).
std::string NoSiteHelp();

}  // namespace korvel::cli
