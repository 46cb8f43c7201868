// The run's status line in Qt text, and how it fits the room it has. A line
// that does not fit drops whole parts, never a piece of a word: first the
// genre, then the words around the counts, then the lesser figures. The whole
// line stays at hand for the label's tooltip.
#pragma once

#include <QString>
#include <optional>

#include "harvest/run_host.h"

class QFontMetrics;

namespace korvel::app {

// The pair being read and how far its listing is, from the engine's parts.
struct ListingLine {
  QString place;         // the municipality
  QString genre;         // empty when the kind is a genre itself
  QString kind;
  QString counts;        // " : 18/44件 取得中..."
  QString short_counts;  // " : 18/44件": the figures alone
};

ListingLine ListingLineOf(const korvel::ListingStatus& status);

// The newest news of a run, for the status line.
struct RunStatus {
  std::optional<ListingLine> listing;      // the pair being read
  std::optional<korvel::WaitNotice> wait;  // a wait in progress, newer than the listing
  int pairs_done = 0;                      // pairs begun (the pair being read is the last of them)
  int pairs_total = 0;
  int rows_in_file = 0;                    // rows written so far, a resumed run's earlier rows included
  int seconds_left = -1;                   // from the requests left at the pace so far; -1 while unknown
};

// The whole line: the listing (or the wait), then the run's progress
// 「（12/248組・18件取得・残り約3分）」. While a wait lasts the time left is not
// said: the wait's own words say what the run waits for.
QString WholeStatusLine(const RunStatus& status);

// The fullest line made of whole parts that is at most room pixels wide.
QString FitStatusLine(const RunStatus& status, const QFontMetrics& metrics, int room);

// A text of the window's own within room pixels: whole as long as it fits,
// else up to the end of a clause (before 「。」「、」「（」「：」) and 「…」.
QString FitText(const QString& text, const QFontMetrics& metrics, int room);

}  // namespace korvel::app
