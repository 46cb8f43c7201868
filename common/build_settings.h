// Settings of the build: the directory site's root and the pause after downloads.
// Each can be overridden at run time by the environment variable of the same name.
#pragma once

#include <optional>
#include <string>

namespace korvel {

// The values the build was made with, before any override.
std::string DefaultSiteRoot();
int DefaultPauseMs();

// The site root in effect ("http://host:port/"). Validated by ValidateSiteRoot.
std::string SiteRoot();
void SetSiteRoot(const std::string& root);  // process-wide override (command line); empty: none
std::optional<std::string> SiteRootOverride();  // the override, when one was set

// Pause after each download during a run, in milliseconds.
int PauseMs();
void SetPauseMs(int ms);

// Pause between address pages of the municipality refresh, in milliseconds.
int AreaRefreshPauseMs();
void SetAreaRefreshPauseMs(int ms);

// First wait before retrying a failed page, in milliseconds; doubles for each
// further try. Tests shorten it (KORVEL_RETRY_BASE_MS).
int RetryBaseMs();

// First wait for a site that stopped answering, in milliseconds (10 s); it
// doubles up to 30 times its size. Tests shorten it (KORVEL_SITE_WAIT_MS).
int SiteWaitBaseMs();

// Seconds without a byte before a download counts as stalled (60). Tests
// shorten it (KORVEL_STALL_S).
int StallTimeoutS();

// The site and the pauses in effect, read once where a program starts its
// work (its main or command entry) and passed down as a value: nothing under
// a run reads the environment or the overrides again.
struct SiteSettings {
  std::string site_root;         // SiteRoot()
  int pause_ms = 500;            // PauseMs()
  int retry_base_ms = 2000;      // RetryBaseMs()
  int site_wait_base_ms = 10000; // SiteWaitBaseMs()
  int stall_timeout_s = 60;      // StallTimeoutS()
};
SiteSettings ReadSiteSettings();

// An error message when root is not an http/https address ending in "/".
std::optional<std::string> ValidateSiteRoot(const std::string& root);

// Checks the settings in effect at start; an error message when one is invalid,
// including a site root or pause in the environment that cannot be used.
std::optional<std::string> CheckSettings();

}  // namespace korvel
