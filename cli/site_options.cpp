#include "cli/site_options.h"

#include <CLI/CLI.hpp>

#include <filesystem>

#include "cli/option_checks.h"
#include "common/build_settings.h"
#include "common/program_paths.h"

namespace korvel::cli {

void AddSiteOptions(CLI::App& cmd, SiteOptions& options, const std::string& pause_default) {
  cmd.add_option("--site", options.site,
                 "Site root for this run, http(s)://host/ (default " + DefaultSiteRoot() +
                     ", or KORVEL_SITE_ROOT when set)")
      ->type_name("URL")
      ->take_last()
      ->check([](const std::string& root) { return ValidateSiteRoot(root).value_or(""); });
  const std::string pause_help =
      pause_default.empty() ? std::to_string(DefaultPauseMs()) + ", or KORVEL_PAUSE_MS when set" : pause_default;
  cmd.add_option("--pause", options.pause_ms, "Pause after each download in milliseconds (default " + pause_help + ")")
      ->type_name("MS")
      ->take_last()
      ->check(WholeNumberFrom(0, "milliseconds"));
}

std::optional<std::string> ApplySiteOptions(const SiteOptions& options) {
  if (!options.site.empty()) SetSiteRoot(options.site);
  if (options.pause_ms >= 0) SetPauseMs(options.pause_ms);
  if (auto err = CheckSettings()) return err;
  return std::nullopt;
}

}  // namespace korvel::cli
