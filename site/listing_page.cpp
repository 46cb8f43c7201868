/*
 * Makes one pass over a listing page, pairing each numbered row with the link kEntryLinkBelow
 * lines further down.
 */
#include "site/listing_page.h"

#include "common/text.h"
#include "site/site_pages.h"

namespace korvel {

int WalkListingPage(const PageLines& lines, int listing_count,
                    const std::function<bool(const std::string& link)>& on_entry,
                    const std::function<bool()>& stop_requested) {
  int done = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string trimmed = Trim(lines[i]);
    if (IsNumberedRow(lines[i], trimmed)) {
      if (i + kEntryLinkBelow < lines.size()) {
        if (auto link = EntryLink(lines[i + kEntryLinkBelow])) {
          if (on_entry(*link)) ++done;
        }
      }
    } else if (IsTableEnd(trimmed)) {
      break;
    }
    // Tested after the line is handled; entries that on_entry refused do not count towards
    // listing_count.
    if (done >= listing_count) break;
    if (stop_requested && stop_requested()) break;
  }
  return done;
}

}  // namespace korvel
