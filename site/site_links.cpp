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
std::string Part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) return {};
  std::string out(text);
  curl_free(text);
  return out;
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
  const Url url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(address).c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  PageAddress page;
  page.host = Part(url.get(), CURLUPART_HOST);
  for (char& c : page.host) c = FoldAscii(c);
  if (const std::string port = Part(url.get(), CURLUPART_PORT); !port.empty()) page.host += ":" + port;
  std::string path = Part(url.get(), CURLUPART_PATH);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  page.path = path.empty() ? std::string(1, '/') : std::move(path);
  page.query = Part(url.get(), CURLUPART_QUERY);
  return page;
}

bool SamePage(const std::string& asked, const std::string& answered) {
  if (answered.empty()) return true;
  const std::optional<PageAddress> a = ReadAddress(asked), b = ReadAddress(answered);
  if (!a || !b) return asked == answered;
  return a->path == b->path && a->query == b->query;
}

}  // namespace korvel
