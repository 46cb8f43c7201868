// The kinds of page a harvest asks the site for.
#pragma once

namespace korvel {

enum class PageKind { Category, Listing, Detail };

}  // namespace korvel
