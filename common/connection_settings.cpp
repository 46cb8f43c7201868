#include "common/connection_settings.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "common/build_settings.h"
#include "common/ini_file.h"
#include "common/text.h"

namespace korvel {

namespace {

constexpr const char* kOptions = "Options";
constexpr const char* kSiteRootKey = "SiteRoot";
constexpr const char* kProxyKey = "Proxy";
// The proxy's address while another mode is chosen, so that choosing 指定 again finds it.
constexpr const char* kProxyAddressKey = "ProxyAddress";
constexpr const char* kSystemWord = "system";
constexpr const char* kNoneWord = "none";

std::optional<std::string> Env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}

ProxyChoice ProxyFromText(const std::string& text) {
  if (text.empty() || text == kSystemWord) return {};
  if (text == kNoneWord) return {ProxyMode::None, {}};
  return {ProxyMode::Given, text};
}

std::string ProxyText(const ProxyChoice& proxy) {
  switch (proxy.mode) {
    case ProxyMode::System: return kSystemWord;
    case ProxyMode::None: return kNoneWord;
    case ProxyMode::Given: return proxy.address;
  }
  return kSystemWord;
}

// The host part of an address: after the scheme and any credentials, up to the path.
std::string HostPart(const std::string& address) {
  const size_t scheme = address.find("://");
  const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t end = std::min(address.find_first_of("/?#", start), address.size());
  const std::string authority = address.substr(start, end - start);
  const size_t at = authority.rfind('@');
  return at == std::string::npos ? authority : authority.substr(at + 1);
}

std::optional<std::string> PortProblem(const std::string& host_and_port) {
  const bool bracketed = !host_and_port.empty() && host_and_port.front() == '[';
  const size_t colon = host_and_port.rfind(':');
  if (colon == std::string::npos || (bracketed && colon < host_and_port.rfind(']')))
    return std::string("names no port (write host:port)");
  const std::string port = host_and_port.substr(colon + 1);
  const int number = ReadWholeNumber(port);
  if (number < 1 || number > 65535 || std::to_string(number) != port) return "has no port from 1 to 65535";
  if (colon == 0) return std::string("names no host");
  return std::nullopt;
}

}  // namespace

SavedConnection ReadSavedConnection(const IniFile& ini) {
  SavedConnection saved;
  saved.site_root = ini.ReadString(kOptions, kSiteRootKey, "");
  saved.proxy = ProxyFromText(ini.ReadString(kOptions, kProxyKey, kSystemWord));
  if (saved.proxy.mode != ProxyMode::Given) saved.proxy.address = ini.ReadString(kOptions, kProxyAddressKey, "");
  return saved;
}

void WriteSavedConnection(IniFile& ini, const SavedConnection& saved) {
  ini.WriteString(kOptions, kSiteRootKey, saved.site_root);
  ini.WriteString(kOptions, kProxyKey, ProxyText(saved.proxy));
  const std::string kept = saved.proxy.mode == ProxyMode::Given ? std::string() : saved.proxy.address;
  if (!kept.empty() || !ini.ReadString(kOptions, kProxyAddressKey, "").empty())
    ini.WriteString(kOptions, kProxyAddressKey, kept);
}

SavedConnection LoadSavedConnection(const std::filesystem::path& settings_file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(settings_file, error)) return {};
  return ReadSavedConnection(IniFile(settings_file));
}

Connection ChooseConnection(const ConnectionOptions& options, const SavedConnection& saved) {
  Connection chosen;
  const std::optional<std::string> override_root = SiteRootOverride();
  const std::optional<std::string> env_root = Env("KORVEL_SITE_ROOT");
  if (!options.site.empty()) {
    chosen.site_root = options.site;
    chosen.site_root_source = SiteRootSource::Option;
  } else if (override_root) {
    chosen.site_root = *override_root;
    chosen.site_root_source = SiteRootSource::Option;
  } else if (env_root) {
    chosen.site_root = *env_root;
    chosen.site_root_source = SiteRootSource::Environment;
  } else if (!saved.site_root.empty()) {
    chosen.site_root = saved.site_root;
    chosen.site_root_source = SiteRootSource::Settings;
  } else {
    chosen.site_root = DefaultSiteRoot();
    chosen.site_root_source = SiteRootSource::Build;
  }
  chosen.proxy = options.proxy.empty() ? saved.proxy : ProxyFromOption(options.proxy);
  return chosen;
}

std::optional<std::string> CheckConnection(const Connection& connection) {
  if (auto error = ValidateSiteRoot(connection.site_root)) {
    if (connection.site_root_source == SiteRootSource::Settings)
      return std::string(kSiteRootKey) + " in the settings file: " + *error;
    return error;
  }
  if (connection.proxy.mode == ProxyMode::Given) {
    if (auto error = ValidateProxyAddress(connection.proxy.address)) return *error;
  }
  return std::nullopt;
}

std::optional<std::string> ValidateProxyAddress(const std::string& text) {
  const std::string named = "The proxy \"" + ShownProxy(text) + "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7F) return named + " holds a space, a control character or a character outside ASCII";
  }
  const size_t scheme = text.find("://");
  if (scheme != std::string::npos && !StartsWith(text, "http://"))
    return named + " must be host:port or begin with http://";
  const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  const std::string rest = text.substr(start);
  const size_t path = rest.find_first_of("/?#");
  if (path != std::string::npos && rest.substr(path) != "/") return named + " holds a path; give only host:port";
  if (auto problem = PortProblem(HostPart(text))) return named + " " + *problem;
  return std::nullopt;
}

std::optional<std::string> ValidateProxyOption(const std::string& text) {
  if (text == kNoneWord) return std::nullopt;
  return ValidateProxyAddress(text);
}

ProxyChoice ProxyFromOption(const std::string& text) {
  if (text == kNoneWord) return {ProxyMode::None, {}};
  return {ProxyMode::Given, text};
}

std::string ShownProxy(const std::string& address) {
  const size_t scheme = address.find("://");
  const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t end = std::min(address.find_first_of("/?#", start), address.size());
  const size_t at = address.rfind('@', end == 0 ? 0 : end - 1);
  if (at == std::string::npos || at < start || at >= end) return address;
  return address.substr(0, start) + address.substr(at + 1);
}

bool IsLocalSiteRoot(const std::string& root) {
  const std::string host = HostPart(root);
  return host.starts_with("127.") || host.starts_with("localhost") || host.starts_with("[::1]");
}

bool NoSiteSet(const Connection& connection) {
  return connection.site_root_source == SiteRootSource::Build && IsLocalSiteRoot(connection.site_root);
}

}  // namespace korvel
