// The recording host for harvest runs, and small directory-site pages.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "recording_host.h"

namespace korvel {

using testing::RecordingHost;

// A whole detail page with little more than its name: the title heading,
// the position on the third line below it, an address and a map code.
// The position line, read on the third line below the heading.
inline const std::string kPositionLine = "<img src=\"/m/?marker=spot|139.7,35.6&amp;z=1\">\n";
// The kana line and the line between it and the position.
inline const std::string kBelowHeading = "<p></p>\n<div>\n" + kPositionLine;
// An address row and a map-code row.
inline const std::string kAddressAndMapCode = "<th>住所</th>\n<td>町</td>\n<th>マップコード</th>\n<td>1 234 567*89</td>\n";

inline std::string DetailPage(const std::string& name) {
  return "<html>\n<h1>" + name + "</h1>\n" + kBelowHeading + kAddressAndMapCode + "</html>\n";
}

inline std::string CategoryPage(const std::string& cat, const std::vector<std::pair<std::string, int>>& counts) {
  std::string page = "<html>\n<body>\n<ul>\n";
  // With no count the site shows its note that none is listed.
  if (counts.empty()) page += "<p class=\"no-result\">該当するスポットは見つかりませんでした。</p>\n";
  for (const auto& [city, n] : counts)
    page += "<li class=\"list-3\"><a href=\"/phonebook/" + cat + "/" + city + "/\">町</a>（" + std::to_string(n) +
            "）</li>\n";
  return page + "</ul>\n<h2 class=\"x\">人気スポット</h2>\n</body>\n</html>\n";
}

inline std::string ListingPage(const std::vector<std::string>& links) {
  std::string page = "<html>\n<table>\n";
  for (size_t i = 0; i < links.size(); ++i)
    page += "<tr>\n<td class=\"table-num-bg\">" + std::to_string(i + 1) + "</td>\n<td>\n<a href=\"/" + links[i] +
            "\">x</a></td></tr>\n";
  return page + "</table>\n<form action=\"/\">\n</html>\n";
}

}  // namespace korvel
