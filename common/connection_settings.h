// Where the runs connect: the site's root and the proxy, chosen from the command
// line, the environment, the settings file (krv.ini, section Options) and the
// build, in that order. One choice serves the window and the command line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace korvel {

class IniFile;

enum class ProxyMode {
  System,  // the system's proxy settings (Windows: Internet settings; Linux: http_proxy and the like)
  None,    // a direct connection
  Given,   // the proxy named by address
};

struct ProxyChoice {
  ProxyMode mode = ProxyMode::System;
  std::string address;  // Given: "host:port" or "http://[user:password@]host:port"
  bool operator==(const ProxyChoice&) const = default;
};

// What krv.ini keeps: SiteRoot (empty: none set) and Proxy ("system", "none"
// or the proxy's address).
struct SavedConnection {
  std::string site_root;
  ProxyChoice proxy;
  bool operator==(const SavedConnection&) const = default;
};

SavedConnection ReadSavedConnection(const IniFile& ini);
void WriteSavedConnection(IniFile& ini, const SavedConnection& saved);
// The settings file's values; a missing or unreadable file reads as nothing set.
SavedConnection LoadSavedConnection(const std::filesystem::path& settings_file);

// Where the chosen site root came from.
enum class SiteRootSource { Option, Environment, Settings, Build };

struct Connection {
  std::string site_root;
  SiteRootSource site_root_source = SiteRootSource::Build;
  ProxyChoice proxy;
};

// What the command line gave; empty when not given. proxy: "none" or an address.
struct ConnectionOptions {
  std::string site;
  std::string proxy;
};

// The command line's values, then KORVEL_SITE_ROOT (for the site), then the
// saved ones, then the build's site root and the system's proxy.
Connection ChooseConnection(const ConnectionOptions& options, const SavedConnection& saved);

// An error message when text cannot name a proxy: "host:port" or
// "http://host:port", optionally with "user:password@" before the host.
std::optional<std::string> ValidateProxyAddress(const std::string& text);
// --proxy's value: "none" or a proxy's address; an error message when neither.
std::optional<std::string> ValidateProxyOption(const std::string& text);
ProxyChoice ProxyFromOption(const std::string& text);

// The address as a message may show it: without a user name or password.
std::string ShownProxy(const std::string& address);

// True for a loopback root (127.x, localhost, [::1]): the demo site's kind of address.
bool IsLocalSiteRoot(const std::string& root);

// An error message when the chosen root or proxy cannot be used, naming where it came from.
std::optional<std::string> CheckConnection(const Connection& connection);

// A site root from nowhere but the build, and a local one: no site was set.
bool NoSiteSet(const Connection& connection);

}  // namespace korvel
