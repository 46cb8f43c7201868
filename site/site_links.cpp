#include "site/site_links.h"

#include <memory>

#include <curl/curl.h>

#include "site/ascii_case.h"

namespace korvel {

namespace {

struct UrlFree {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlFree>;

// One part of a parsed address, as curl gives it (not decoded); empty when absent.
std::string Part(CURLU* url, CURLUPart part, unsigned int flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) return {};
  std::string out(text);
  curl_free(text);
  return out;
}

// A parsed address, or none when curl cannot read it.
Url Parsed(std::string_view address) {
  Url url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(address).c_str(), 0) != CURLUE_OK) return nullptr;
  return url;
}

PageAddress AddressOf(CURLU* url) {
  PageAddress page;
  page.host = Part(url, CURLUPART_HOST);
  for (char& c : page.host) c = FoldAscii(c);
  // The scheme's own port when none is written: "h" and "h:80" are one host.
  if (const std::string port = Part(url, CURLUPART_PORT, CURLU_DEFAULT_PORT); !port.empty()) page.host += ":" + port;
  std::string path = Part(url, CURLUPART_PATH);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  page.path = path.empty() ? std::string(1, '/') : std::move(path);
  page.query = Part(url, CURLUPART_QUERY);
  return page;
}

// A path without its query and fragment.
std::string WithoutQuery(std::string_view path) { return std::string(path.substr(0, path.find_first_of("?#"))); }

// The path by which the site names one page, whichever spelling a link or a
// redirect gives it: without "index.html" and final "/".
std::string_view PageKey(std::string_view path) {
  constexpr std::string_view kIndex = "index.html";
  if (path.ends_with(kIndex)) path.remove_suffix(kIndex.size());
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

std::optional<std::string> LinkOnLine(std::string_view line) {
  const size_t slash = line.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const size_t quote = line.find('"', slash);
  if (quote == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(slash, quote - slash));
}

std::optional<PageAddress> ReadAddress(std::string_view address) {
  const Url url = Parsed(address);
  if (!url) return std::nullopt;
  return AddressOf(url.get());
}

bool SamePage(const std::string& asked, const std::string& answered) {
  if (answered.empty()) return true;
  const std::optional<PageAddress> a = ReadAddress(asked), b = ReadAddress(answered);
  if (!a || !b) return asked == answered;
  return PageKey(a->path) == PageKey(b->path);
}

LinkedPage PageOfLink(std::string_view site_root, std::string_view link) {
  if (!link.starts_with('/')) return {WithoutQuery(link), {}};
  // Written with its host: read as "//host/..." under the root's scheme.
  const std::string written = "/" + std::string(link);
  const Url home = Parsed(site_root);
  const Url url = Parsed(site_root);
  if (!home || !url || curl_url_set(url.get(), CURLUPART_URL, written.c_str(), 0) != CURLUE_OK)
    return {std::nullopt, written};
  if (AddressOf(url.get()).host != AddressOf(home.get()).host) return {std::nullopt, Part(url.get(), CURLUPART_URL)};
  // The path under the root's own path ("/" or "/dir/").
  const std::string root_dir = Part(home.get(), CURLUPART_PATH);
  const std::string path = Part(url.get(), CURLUPART_PATH);
  const std::string under_root = path.starts_with(root_dir) ? path.substr(root_dir.size()) : path.substr(1);
  return {under_root, {}};
}

}  // namespace korvel
