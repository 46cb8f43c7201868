// Helpers for the demo site tests: the server in-process on a free port, and
// the line markers of the category and municipality refreshes applied to its
// pages as the scanners apply them (cp932 text, byte positions).
#pragma once

#include <httplib.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/download.h"
#include "common/encoding.h"
#include "common/page_lines.h"
#include "common/text.h"
#include "demo/demo_server.h"

namespace korvel::testing {

inline std::string ShippedDb() { return std::string(KORVEL_BIN_DIR) + "/db/krv_data.db"; }

struct Fetched {
  int status = 0;  // 0: no answer
  std::string body;
};

class DemoSite {
 public:
  // port 0 picks a free one; a given port lets a site come back where it was.
  explicit DemoSite(demo::ServerOptions options = {}, const std::string& db = ShippedDb(), int port = 0) {
    std::string error;
    std::optional<demo::SiteData> data = demo::LoadSiteData(db, &error);
    if (!data) throw std::runtime_error(error);
    server_ = std::make_unique<demo::DemoServer>(std::move(*data), std::move(options));
    port_ = server_->Start(port, &error);
    if (port_ < 0) throw std::runtime_error(error);
  }

  ~DemoSite() { ReleaseIdleConnections(); }  // the server need not wait out kept-alive connections

  std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  int port() const { return port_; }
  const demo::SiteModel& model() const { return server_->model(); }
  const demo::SiteData& data() const { return server_->data(); }

  // path without the leading "/", as the scanners append it to the site root.
  Fetched Get(const std::string& path) const {
    httplib::Client client("127.0.0.1", port_);
    auto res = client.Get(("/" + path).c_str());
    if (!res) return {};
    return {res->status, res->body};
  }
  std::vector<std::string> Lines(const std::string& path) const {
    const PageLines lines(Get(path).body);
    return {lines.begin(), lines.end()};
  }

 private:
  std::unique_ptr<demo::DemoServer> server_;
  int port_ = -1;
};

// The converted text of a line: trimmed, then UTF-8 to cp932.
inline std::string Converted(const std::string& line) { return Utf8ToCp932(Trim(line)); }

// Genre lines and kind lines: the code between the first "/" and the next
// double quote, without "phonebook" and without "/".
inline std::string CutCategoryCodeOf(const std::string& converted) {
  const size_t slash = Pos("/", converted);
  if (slash == 0) return {};
  const std::string rest = CopyFrom(converted, long(slash) + 1);
  const size_t quote = Pos("\"", rest);
  if (quote == 0) return {};
  std::string code = Copy(rest, 1, long(quote) - 1);
  return Trim(ReplaceAll(ReplaceAll(code, "phonebook", ""), "/", ""));
}

// Municipality link lines: from the first "/" to the next double quote,
// without "/address/" and without "/".
inline std::string CutCityCodeOf(const std::string& converted) {
  const size_t slash = Pos("/", converted);
  if (slash == 0) return {};
  const std::string rest = CopyFrom(converted, long(slash));
  const size_t quote = Pos("\"", rest);
  if (quote == 0) return {};
  std::string code = Copy(rest, 1, long(quote) - 1);
  return Trim(ReplaceAll(ReplaceAll(code, "/address/", ""), "/", ""));
}

inline std::string CutCityNameOf(const std::string& converted) {
  std::string name = Trim(StripTags(converted));
  if (size_t gt = Pos(">", name); gt != 0) name = Trim(CopyFrom(name, long(gt) + 1));
  return name;
}

using CodeAndName = std::pair<std::string, std::string>;  // cp932

// Genre lines of the category index (its first line is never looked at).
inline std::vector<CodeAndName> ScanGenreLines(const std::vector<std::string>& lines) {
  std::vector<CodeAndName> out;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (!StartsWith(Trim(lines[i]), "<h2")) continue;
    const std::string converted = Converted(lines[i]);
    std::string code = CutCategoryCodeOf(converted);
    if (!code.empty()) out.emplace_back(std::move(code), Trim(StripTags(converted)));
  }
  return out;
}

// Kind lines of a genre page: "li " at bytes 2 to 4 and "\"list-3\"" inside.
inline std::vector<CodeAndName> ScanKindLines(const std::vector<std::string>& lines) {
  std::vector<CodeAndName> out;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (Copy(Trim(lines[i]), 2, 3) != "li " || !Contains(lines[i], "\"list-3\"")) continue;
    const std::string converted = Converted(lines[i]);
    std::string code = CutCategoryCodeOf(converted);
    if (!code.empty()) out.emplace_back(std::move(code), Trim(StripTags(converted)));
  }
  return out;
}

// Marker line ("<sp" + class="rb") and the link line below it.
inline std::vector<CodeAndName> ScanMunicipalityPairs(const std::vector<std::string>& lines) {
  std::vector<CodeAndName> out;
  for (size_t k = 0; k + 1 < lines.size(); ++k) {
    if (!StartsWith(Trim(lines[k]), "<sp") || !Contains(lines[k], "class=\"rb\"")) continue;
    if (!Contains(lines[k + 1], "/address/")) continue;
    const std::string converted = Converted(lines[k + 1]);
    std::string code = CutCityCodeOf(converted), name = CutCityNameOf(converted);
    if (code.empty() || name.empty() || Contains(name, "&nbsp;")) continue;
    out.emplace_back(std::move(code), std::move(name));
  }
  return out;
}

}  // namespace korvel::testing
