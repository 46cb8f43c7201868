/*
 * Answers which proxy the Windows settings name for a URL, or leaves the choice to the HTTP
 * library on other systems. SystemProxyFor reads the user's settings, splits the URL into scheme
 * and host, and asks ResolveAutomatically first when a script or detection is configured. If that
 * gives no answer, the fixed proxy list decides. On both paths the bypass list is tested against
 * the host before FromList picks the entry for the scheme. A failure to read the settings counts
 * as a direct connection.
 */
#include "platform/system_proxy.h"

#ifdef _WIN32
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <cwctype>
#include <vector>

#include "platform/path_text.h"
#endif

namespace korvel::platform {

#ifdef _WIN32

namespace {

// Frees the strings WinHTTP hands out with GlobalAlloc.
struct GlobalText {
  // Owned by this object, so a GlobalText must not be copied: both copies would free the same
  // block.
  LPWSTR text = nullptr;
  ~GlobalText() {
    if (text) GlobalFree(text);
  }
  std::wstring Value() const { return text ? std::wstring(text) : std::wstring(); }
};

std::wstring Widen(const std::string& utf8) { return PathFromUtf8(utf8).wstring(); }
std::string Narrow(const std::wstring& wide) { return PathToUtf8(std::filesystem::path(wide)); }

std::wstring LowerW(std::wstring s) {
  std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return s;
}

// Entries of a proxy or bypass list, separated by ";" or white space.
std::vector<std::wstring> ListEntries(const std::wstring& list) {
  std::vector<std::wstring> entries;
  std::wstring current;
  // The added ";" ends the last entry, so no separate step after the loop is needed. Empty entries
  // are dropped: "a; b" gives "a" and "b".
  for (const wchar_t c : list + L";") {
    if (c == L';' || std::iswspace(c)) {
      if (!current.empty()) entries.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return entries;
}

// The first entry for the scheme ("https=host:port") or for every scheme ("host:port").
std::wstring ProxyForScheme(const std::wstring& list, const std::wstring& scheme) {
  std::wstring any;
  for (const std::wstring& entry : ListEntries(list)) {
    const size_t eq = entry.find(L'=');
    if (eq == std::wstring::npos) {
      // Only remembered, because a later entry for the scheme still wins: "p:80;https=q:443" gives
      // "q:443" for https and "p:80" for http.
      if (any.empty()) any = entry;
    } else if (LowerW(entry.substr(0, eq)) == scheme) {
      return entry.substr(eq + 1);
    }
  }
  // A PAC script's answer may read "PROXY host:port"; ListEntries split the word off.
  return any == L"PROXY" || any == L"DIRECT" ? std::wstring() : any;
}

// Matches the whole text, with "*" standing for any run of characters, even none: "*.corp" fits
// "a.corp" but not "corp". Case counts here, so Bypassed lowers the list and PartsOf the host.
bool WildcardMatch(const std::wstring& pattern, const std::wstring& text) {
  if (pattern.empty()) return text.empty();
  if (pattern[0] == L'*')
    return WildcardMatch(pattern.substr(1), text) || (!text.empty() && WildcardMatch(pattern, text.substr(1)));
  return !text.empty() && pattern[0] == text[0] && WildcardMatch(pattern.substr(1), text.substr(1));
}

// The Internet settings' bypass list: "<local>" for names without a dot, else wildcard patterns.
bool Bypassed(const std::wstring& bypass, const std::wstring& host) {
  for (const std::wstring& entry : ListEntries(LowerW(bypass))) {
    if (entry == L"<local>" && host.find(L'.') == std::wstring::npos) return true;
    if (WildcardMatch(entry, host)) return true;
  }
  return false;
}

struct UrlParts {
  std::wstring scheme, host;
};

UrlParts PartsOf(const std::wstring& url) {
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // A length of -1 with a null pointer asks WinHttpCrackUrl to point into url instead of copying.
  // The parts are not null-terminated, so the strings below are built with their lengths.
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  // An address that cannot be split gives an empty scheme and host.
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return {};
  return {LowerW(std::wstring(parts.lpszScheme, parts.dwSchemeLength)),
          LowerW(std::wstring(parts.lpszHostName, parts.dwHostNameLength))};
}

SystemProxy FromList(const std::wstring& list, const std::wstring& scheme) {
  const std::wstring proxy = ProxyForScheme(list, scheme);
  if (proxy.empty()) return {SystemProxy::Kind::Direct, {}};
  return {SystemProxy::Kind::Proxy, Narrow(proxy)};
}

// Automatic detection (WPAD) or the configuration script; nothing when neither answers.
bool ResolveAutomatically(const WINHTTP_CURRENT_USER_IE_PROXY_CONFIG& config, const std::wstring& url,
                          const UrlParts& parts, SystemProxy& out) {
  HINTERNET session = WinHttpOpen(L"Korvel", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
  if (!session) return false;
  WINHTTP_AUTOPROXY_OPTIONS options{};
  // A configured script takes precedence over detection. If it fails, detection is not tried, and
  // the caller goes on to the fixed proxy.
  if (config.lpszAutoConfigUrl) {
    options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = config.lpszAutoConfigUrl;
  } else {
    options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  options.fAutoLogonIfChallenged = TRUE;  // a script served behind the logon
  WINHTTP_PROXY_INFO info{};
  const bool found = WinHttpGetProxyForUrl(session, url.c_str(), &options, &info);
  WinHttpCloseHandle(session);
  if (!found) return false;
  const GlobalText proxy{info.lpszProxy}, bypass{info.lpszProxyBypass};
  // An answer that names no proxy, or a bypassed host, is still an answer: the result is Direct
  // and true, so the fixed proxy is not consulted.
  if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY || Bypassed(bypass.Value(), parts.host))
    out = {SystemProxy::Kind::Direct, {}};
  else
    out = FromList(proxy.Value(), parts.scheme);
  return true;
}

}  // namespace

SystemProxy SystemProxyFor(const std::string& url) {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return {SystemProxy::Kind::Direct, {}};
  // These own the strings from here on, while config keeps plain pointers to them. They live until
  // the function returns, which covers the use of config in ResolveAutomatically.
  const GlobalText auto_url{config.lpszAutoConfigUrl}, fixed{config.lpszProxy}, bypass{config.lpszProxyBypass};
  const std::wstring wide_url = Widen(url);
  const UrlParts parts = PartsOf(wide_url);
  SystemProxy chosen;
  if ((config.fAutoDetect || config.lpszAutoConfigUrl) && ResolveAutomatically(config, wide_url, parts, chosen))
    return chosen;
  // The fixed proxy, as the browser uses it when no script or detection answers.
  if (!config.lpszProxy || Bypassed(bypass.Value(), parts.host)) return {SystemProxy::Kind::Direct, {}};
  return FromList(fixed.Value(), parts.scheme);
}

#else

SystemProxy SystemProxyFor(const std::string&) { return {SystemProxy::Kind::Environment, {}}; }

#endif

}  // namespace korvel::platform
