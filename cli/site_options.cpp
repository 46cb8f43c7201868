/*
 * Offers the site, proxy and pause options and puts the choice in force. Parsing only fills
 * SiteOptions; ApplySiteOptions must run before a command reads the pause or the site root,
 * because it sets both for the whole process and hands the connection back in chosen.
 */
#include "cli/site_options.h"

#include <CLI/CLI.hpp>

#include <filesystem>

#include "cli/option_checks.h"
#include "common/build_settings.h"
#include "common/program_paths.h"
#include "platform/path_text.h"

namespace korvel::cli {

void AddSiteOptions(CLI::App& cmd, SiteOptions& options, const std::string& pause_default) {
  // The validators return an error text or nullopt, and value_or("") turns nullopt into the empty
  // string CLI11 takes as valid.
  cmd.add_option("--site", options.site,
                 "Site root for this run, http(s)://host/ (default " + DefaultSiteRoot() +
                     ", or KORVEL_SITE_ROOT when set)")
      ->type_name("URL")
      ->take_last()
      ->check([](const std::string& root) { return ValidateSiteRoot(root).value_or(""); });
  cmd.add_option("--proxy", options.proxy,
                 "Proxy for this run: host:port or http://[user:password@]host:port, or \"none\" for a direct\n"
                 "connection (default: Proxy= in the settings file, else the system's proxy)")
      ->type_name("URL|none")
      ->take_last()
      ->check([](const std::string& proxy) { return ValidateProxyOption(proxy).value_or(""); });
  const std::string pause_help =
      pause_default.empty() ? std::to_string(DefaultPauseMs()) + ", or KORVEL_PAUSE_MS when set" : pause_default;
  cmd.add_option("--pause", options.pause_ms, "Pause after each download in milliseconds (default " + pause_help + ")")
      ->type_name("MS")
      ->take_last()
      ->check(WholeNumberFrom(0, "milliseconds"));
}

std::optional<std::string> ApplySiteOptions(const SiteOptions& options, Connection& chosen) {
  // 0 is a real choice, no pause at all; the initial -1 leaves PauseMs() to the environment or the
  // build. CheckSettings reads the pause, so it is set first.
  if (options.pause_ms >= 0) SetPauseMs(options.pause_ms);
  if (auto err = CheckSettings()) return err;
  chosen = ChooseConnection({options.site, options.proxy}, LoadSavedConnection(SettingsPath()));
  if (auto err = CheckConnection(chosen)) return err;
  // Set only after the check, so a refused root never becomes the override; chosen has been
  // overwritten by then.
  SetSiteRoot(chosen.site_root);  // for the commands' contexts, which read it
  return std::nullopt;
}

std::string NoSiteHelp() {
  return "no site is set: this build's own address " + DefaultSiteRoot() +
         " is the local demo site's, and nothing answers there.\n"
         "Name the directory site's root with --site URL, or KORVEL_SITE_ROOT, or once for every run as\n"
         "SiteRoot=URL in [Options] of " + platform::PathToUtf8(SettingsPath()) +
         " (the window's オプション → 接続先 writes it)";
}

}  // namespace korvel::cli
