#include "common/build_settings.h"

#include <cstdlib>

#include "common/text.h"

#ifndef KORVEL_DEFAULT_SITE_ROOT
#define KORVEL_DEFAULT_SITE_ROOT "http://127.0.0.1:8931/"
#endif
#ifndef KORVEL_DEFAULT_PAUSE_MS
#define KORVEL_DEFAULT_PAUSE_MS 500
#endif

namespace korvel {

namespace {

std::optional<std::string> g_site_root;
std::optional<int> g_pause_ms;
std::optional<int> g_area_pause_ms;
std::optional<int> g_retry_base_ms;

std::optional<std::string> Env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}

bool IsNonNegativeWholeNumber(const std::string& text) {
  const int n = ReadWholeNumber(text);
  return n > 0 || text == "0";
}

int EnvInt(const char* name, int fallback) {
  const auto v = Env(name);
  if (!v || !IsNonNegativeWholeNumber(*v)) return fallback;  // CheckSettings refuses what it cannot read
  return ReadWholeNumber(*v);
}

std::optional<std::string> EnvMillisecondsError(const char* name) {
  const auto v = Env(name);
  if (!v || IsNonNegativeWholeNumber(*v)) return std::nullopt;
  return std::string(name) + "=\"" + *v +
         "\" in the environment is not a number of milliseconds (a whole number from 0 to 2147483647)";
}

}  // namespace

std::string DefaultSiteRoot() { return KORVEL_DEFAULT_SITE_ROOT; }

int DefaultPauseMs() { return KORVEL_DEFAULT_PAUSE_MS; }

std::string SiteRoot() {
  if (g_site_root) return *g_site_root;
  if (auto v = Env("KORVEL_SITE_ROOT")) return *v;
  return KORVEL_DEFAULT_SITE_ROOT;
}

void SetSiteRoot(const std::string& root) { g_site_root = root; }

int PauseMs() {
  if (g_pause_ms) return *g_pause_ms;
  return EnvInt("KORVEL_PAUSE_MS", KORVEL_DEFAULT_PAUSE_MS);
}

void SetPauseMs(int ms) { g_pause_ms = ms; }

int AreaRefreshPauseMs() {
  if (g_area_pause_ms) return *g_area_pause_ms;
  return EnvInt("KORVEL_AREA_PAUSE_MS", 300);
}

void SetAreaRefreshPauseMs(int ms) { g_area_pause_ms = ms; }

int SiteWaitBaseMs() { return EnvInt("KORVEL_SITE_WAIT_MS", 10000); }

int RetryBaseMs() {
  if (g_retry_base_ms) return *g_retry_base_ms;
  return EnvInt("KORVEL_RETRY_BASE_MS", 2000);
}

void SetRetryBaseMs(int ms) { g_retry_base_ms = ms; }

std::optional<std::string> ValidateSiteRoot(const std::string& root) {
  if (!StartsWith(root, "http://") && !StartsWith(root, "https://"))
    return "The site root \"" + root + "\" must begin with http:// or https://";
  const size_t host_start = root.find("://") + 3;
  if (root.size() <= host_start + 1 || root[host_start] == '/')
    return "The site root \"" + root + "\" names no host";
  if (root.back() != '/') return "The site root \"" + root + "\" must end with \"/\"";
  return std::nullopt;
}

std::optional<std::string> CheckSettings() {
  // A value set in the environment must be usable even where an override
  // hides it: a typing error there is never passed over in silence.
  if (const auto root = Env("KORVEL_SITE_ROOT")) {
    if (auto err = ValidateSiteRoot(*root)) return "KORVEL_SITE_ROOT in the environment: " + *err;
  }
  if (auto err = EnvMillisecondsError("KORVEL_PAUSE_MS")) return err;
  if (auto err = ValidateSiteRoot(SiteRoot())) return err;
  if (PauseMs() < 0) return std::string("The pause must not be negative");
  return std::nullopt;
}

}  // namespace korvel
