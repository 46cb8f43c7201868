// --site and --pause, shared by the commands that download pages.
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

void AddSiteOptions(CLI::App& cmd, SiteOptions& options);

// Puts the options in force for this process and checks that a run can start:
// valid settings. An error text when not.
std::optional<std::string> ApplySiteOptions(const SiteOptions& options);

}  // namespace korvel::cli
