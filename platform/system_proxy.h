// The proxy the system's settings name for an address.
#pragma once

#include <string>

namespace korvel::platform {

struct SystemProxy {
  enum class Kind {
    Environment,  // the HTTP library reads http_proxy, https_proxy and no_proxy itself (Linux)
    Direct,       // the settings name no proxy for this address
    Proxy,        // the settings name this one
  };
  Kind kind = Kind::Environment;
  std::string address;  // Proxy: "host:port"
};

// Windows: the user's Internet settings (a fixed proxy with its bypass list,
// automatic detection and a configuration script, through WinHTTP), which may
// take seconds, so callers ask once per site. Linux: Environment.
SystemProxy SystemProxyFor(const std::string& url);

}  // namespace korvel::platform
