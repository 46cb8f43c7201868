// What the site's pages look like, as far as the scans rely on it.
#pragma once

namespace korvel {

// The entries a listing page shows when more follow: a page with fewer is the
// listing's last.
constexpr int kListingPageEntries = 20;

}  // namespace korvel
