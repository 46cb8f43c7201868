// --site and --pause, shared by the commands that download pages, and the
// check of the settings every such command makes before its first request.
#pragma once

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace korvel::cli {

struct SiteOptions {
  std::string site;   // empty: the build's site root
  int pause_ms = -1;  // negative: the build's pause
};

// pause_default: the help's words for the pause when --pause is not given;
// empty for the build's pause.
void AddSiteOptions(CLI::App& cmd, SiteOptions& options, const std::string& pause_default = {});

// Puts the options in force for this process and checks that a run can start:
// valid settings, the environment's included even where an option hides them.
// A usage error's text when not.
std::optional<std::string> ApplySiteOptions(const SiteOptions& options);

}  // namespace korvel::cli
