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
// the page asked for: the same path in any of the spellings the site uses for
// one page (with or without a final "/" or "index.html", with any query).
bool SamePage(const std::string& asked, const std::string& answered);

// The page an entry's link names, read against the site's root (which ends
// with "/"). link is as EntryLink gives it: a site path, or "/host/..." for a
// link written with its host ("http://host/..." or "//host/..."). path is the
// page's path relative to the root without its query or fragment: a
// business's identity, the same in every spelling of its link. A link to
// another host has no path; elsewhere is then the address it names.
struct LinkedPage {
  std::optional<std::string> path;
  std::string elsewhere;
};
LinkedPage PageOfLink(std::string_view site_root, std::string_view link);

}  // namespace korvel
