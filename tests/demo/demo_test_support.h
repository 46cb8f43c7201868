// Helpers for the demo site tests: the site itself (local_site.h), and the line
// markers of the category and municipality refreshes (site/site_pages.h)
// applied to its pages, with the refreshes' own link cutting (cp932 text, byte
// positions).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/download.h"
#include "common/encoding.h"
#include "common/page_lines.h"
#include "common/text.h"
#include "local_site.h"
#include "site/site_pages.h"

namespace korvel::testing {

// The text of a line as the refresh reads it: trimmed.
inline std::string Converted(const std::string& line) { return Trim(line); }

using CodeAndName = std::pair<std::string, std::string>;  // UTF-8

// Genre lines of the category index (its first line is never looked at).
inline std::vector<CodeAndName> ScanGenreLines(const std::vector<std::string>& lines) {
  std::vector<CodeAndName> out;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (!IsGenreLine(Trim(lines[i]))) continue;
    const std::string converted = Converted(lines[i]);
    std::string code = CutCategoryCode(converted);
    if (!code.empty()) out.emplace_back(std::move(code), Trim(StripTags(converted)));
  }
  return out;
}

// Kind lines of a genre page: "li " at bytes 2 to 4 and "\"list-3\"" inside.
inline std::vector<CodeAndName> ScanKindLines(const std::vector<std::string>& lines) {
  std::vector<CodeAndName> out;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (!IsKindLine(lines[i], Trim(lines[i]))) continue;
    const std::string converted = Converted(lines[i]);
    std::string code = CutCategoryCode(converted);
    if (!code.empty()) out.emplace_back(std::move(code), Trim(StripTags(converted)));
  }
  return out;
}

// Marker line ("<sp" + class="rb") and the link line below it.
inline std::vector<CodeAndName> ScanMunicipalityPairs(const std::vector<std::string>& lines) {
  std::vector<CodeAndName> out;
  for (size_t k = 0; k + 1 < lines.size(); ++k) {
    if (!IsCityMarkerLine(lines[k]) || !IsCityLinkLine(lines[k + 1])) continue;
    const std::string converted = Converted(lines[k + 1]);
    std::string code = CutCityCode(converted), name = CutCityName(converted);
    if (code.empty() || name.empty() || IsEmptySlotName(name)) continue;
    out.emplace_back(std::move(code), std::move(name));
  }
  return out;
}

}  // namespace korvel::testing
