// The run's status line in Qt text, and how it fits the room it has: the
// municipality, the kind and the counts stay whole, the genre gives way first.
#pragma once

#include <QString>
#include <optional>

#include "harvest/run_host.h"

class QFontMetrics;

namespace korvel::app {

// The pair being read and how far its listing is, from the engine's parts.
struct ListingLine {
  QString place;   // the municipality
  QString genre;   // empty when the kind is a genre itself
  QString kind;
  QString counts;  // " : 18/44件 取得中..."
};

ListingLine ListingLineOf(const korvel::ListingStatus& status);

// The newest news of a run, for the status line.
struct RunStatus {
  std::optional<ListingLine> listing;      // the pair being read
  std::optional<korvel::WaitNotice> wait;  // a wait in progress, newer than the listing
  int pairs_done = 0;                      // pairs begun (the progress bar's position)
  int pairs_total = 0;
  int rows_in_file = 0;                    // rows written so far, a resumed run's earlier rows included
  int seconds_left = -1;                   // from the requests left at the pace so far; -1 while unknown
};

// The line for a status at most room pixels wide: the listing (or the wait),
// then the run's progress 「（12/248組・18件取得・残り約3分）」. What does not fit
// is cut in the middle: first the genre, then the kind, then the whole line.
QString FitStatusLine(const RunStatus& status, const QFontMetrics& metrics, int room);

}  // namespace korvel::app
