// The site's links: where a page line holds one, and which page an address
// names. Addresses are parsed with curl's URL parser, never cut by hand.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvel {

// The link of a page line: from its first "/" (kept) up to the next double
// quote; nothing when either is missing.
std::optional<std::string> LinkOnLine(std::string_view line);

// The parts of an absolute address that name a page: its host (lower case,
// with a port when one is given) and its path with its query; nothing when
// curl cannot read the address.
struct PageAddress {
  std::string host;
  std::string path;   // from its first "/", without a final "/" (but "/" alone)
  std::string query;  // without its "?"
};
std::optional<PageAddress> ReadAddress(std::string_view address);

// Whether an answer from answered (after redirects; empty: not redirected) is
// the page asked for: the same path and query, with or without a final "/".
bool SamePage(const std::string& asked, const std::string& answered);

}  // namespace korvel
