#include "common/build_settings.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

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

// The root as a message may show it: a user name or password before an "@"
// of the host part is left out, so that no message repeats a secret.
std::string ShownRoot(const std::string& root) {
  const size_t scheme = root.find("://");
  const size_t host_start = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t host_end = std::min(root.find_first_of("/?#", host_start), root.size());
  const size_t at = host_end == 0 ? std::string::npos : root.rfind('@', host_end - 1);
  if (at == std::string::npos || at < host_start) return root;
  return root.substr(0, host_start) + root.substr(at + 1);
}

// Why the root cannot be an address's beginning, by its characters: spaces,
// controls and others outside a URL's own, or a query or fragment.
std::optional<std::string> CharacterProblem(const std::string& root) {
  for (const char ch : root) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ') return "holds a space, which an address cannot hold (write it %20)";
    if (c < 0x20 || c == 0x7F) return "holds a control character, which an address cannot hold";
    if (c >= 0x80) return "holds a character outside ASCII, which an address cannot hold (write it percent-encoded)";
    if (std::string_view("\"<>\\^`{|}").find(ch) != std::string_view::npos)
      return std::string("holds \"") + ch + "\", which an address cannot hold";
    if (ch == '?' || ch == '#') return std::string("holds \"") + ch + "\": a root has no query or fragment";
  }
  return std::nullopt;
}

}  // namespace

std::string DefaultSiteRoot() { return KORVEL_DEFAULT_SITE_ROOT; }

int DefaultPauseMs() { return KORVEL_DEFAULT_PAUSE_MS; }

std::string SiteRoot() {
  if (g_site_root) return *g_site_root;
  if (auto v = Env("KORVEL_SITE_ROOT")) return *v;
  return KORVEL_DEFAULT_SITE_ROOT;
}

void SetSiteRoot(const std::string& root) {
  if (root.empty())
    g_site_root.reset();
  else
    g_site_root = root;
}

std::optional<std::string> SiteRootOverride() { return g_site_root; }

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

int RetryBaseMs() { return EnvInt("KORVEL_RETRY_BASE_MS", 2000); }

int StallTimeoutS() { return std::max(EnvInt("KORVEL_STALL_S", 60), 1); }

SiteSettings ReadSiteSettings() {
  return {SiteRoot(), PauseMs(), RetryBaseMs(), SiteWaitBaseMs(), StallTimeoutS()};
}

std::optional<std::string> ValidateSiteRoot(const std::string& root) {
  const std::string shown = ShownRoot(root);
  const std::string named = "The site root \"" + shown + "\"";
  // Korvel sends no credentials, and a root with them would be written into every row.
  if (shown != root) return named + " holds a user name or password; give the root without them (Korvel sends none)";
  if (auto problem = CharacterProblem(root)) return named + " " + *problem;
  if (!StartsWith(root, "http://") && !StartsWith(root, "https://")) return named + " must begin with http:// or https://";
  const size_t host_start = root.find("://") + 3;
  if (root.size() <= host_start + 1 || root[host_start] == '/') return named + " names no host";
  if (root.back() != '/') return named + " must end with \"/\"";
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
