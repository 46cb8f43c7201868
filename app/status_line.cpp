/*
 * Builds the status line as a list of candidate texts, from the fullest to the barest, and takes
 * the first that fits a width in pixels. Candidates makes that list from a RunStatus, with
 * ProgressText and ShortWaitText supplying the parts. WholeStatusLine and FitStatusLine both draw
 * on it, so their results are equal when nothing had to be dropped. FitText serves plain sentences
 * instead and shortens them at punctuation. Nothing is kept between calls.
 */
#include "app/status_line.h"

#include <QFontMetrics>
#include <QStringList>

#include "app/run_messages.h"

namespace korvel::app {
namespace {

// Which figures of the run's progress a line carries.
enum class Figures { All, PairsAndTime, Pairs, None };

// With 12 of 248 pairs begun and 18 rows, All gives （12/248組・18件取得・…） with the time left as its
// last part, and Pairs gives （12/248組）. None gives an empty string, so a caller can append the
// result without a check.
QString ProgressText(const RunStatus& status, Figures figures) {
  if (figures == Figures::None) return {};
  QStringList parts{QStringLiteral("%1/%2組").arg(status.pairs_done).arg(status.pairs_total)};
  if (figures == Figures::All) parts << QStringLiteral("%1件取得").arg(status.rows_in_file);
  // A frozen estimate would mislead while the run waits; the wait says how long.
  if (figures != Figures::Pairs && status.seconds_left >= 0 && !status.wait) parts << TimeLeftText(status.seconds_left);
  return QStringLiteral("（") + parts.join(QStringLiteral("・")) + QStringLiteral("）");
}

// The wait in few words: what the run waits for, and how long so far or still.
QString ShortWaitText(const korvel::WaitNotice& wait) {
  switch (wait.reason) {
    case korvel::WaitReason::SiteAway:
      return QStringLiteral("サイトの再接続待ち（%1経過）").arg(DurationText(wait.seconds_waited));
    case korvel::WaitReason::RetryAfter:
      return QStringLiteral("サイトの指示で待機中（あと%1）").arg(DurationText(wait.seconds_left));
    // Retry leaves the switch for the return below it, which also gives a result for a value
    // outside the enumerators.
    case korvel::WaitReason::Retry:
      break;
  }
  return QStringLiteral("再試行まで%1（%2回目）").arg(DurationText(wait.seconds_left)).arg(wait.try_number);
}

// From the fullest line to the barest, each made of whole parts.
QStringList Candidates(const RunStatus& status) {
  QStringList lines;
  // A wait wins over a listing even when both are set, as it is the newer news.
  if (status.wait) {
    const QString news = WaitText(*status.wait), brief = ShortWaitText(*status.wait);
    lines << news + ProgressText(status, Figures::All) << brief + ProgressText(status, Figures::All)
          << brief + ProgressText(status, Figures::Pairs) << brief;
    return lines;
  }
  if (!status.listing) return {ProgressText(status, Figures::All), ProgressText(status, Figures::Pairs)};
  const ListingLine& line = *status.listing;
  const QString pair = line.place + QStringLiteral(" - ") + line.kind;
  if (!line.genre.isEmpty())
    lines << line.place + QStringLiteral(" - ") + line.genre + QStringLiteral(" > ") + line.kind + line.counts +
                 ProgressText(status, Figures::All);
  lines << pair + line.counts + ProgressText(status, Figures::All);
  // The figures fall away in order of weight: first the rows taken, then the time left, then the
  // pairs.
  for (const Figures figures : {Figures::All, Figures::PairsAndTime, Figures::Pairs, Figures::None})
    lines << pair + line.short_counts + ProgressText(status, figures);
  // The first of these gives up the counts to keep the place; the last gives up the place to keep
  // the counts. The last is also the one FitStatusLine cuts when nothing fits.
  lines << pair << line.kind + line.short_counts;
  return lines;
}

}  // namespace

ListingLine ListingLineOf(const korvel::ListingStatus& status) {
  const QString about = status.count_is_approximate ? QStringLiteral("約") : QString();
  // 18 entries done of 44 give " : 18/44件", or " : 18/約44件" when the count is approximate. When
  // just the first page is read and the count is above zero, the total is left out: " : 18件目".
  const QString short_counts =
      status.first_page_only && status.listing_count > 0
          ? QStringLiteral(" : %1件目").arg(status.entries_done)
          : QStringLiteral(" : %1/%2%3件").arg(status.entries_done).arg(about).arg(status.listing_count);
  return {QString::fromStdString(status.pair.place), QString::fromStdString(status.pair.genre),
          QString::fromStdString(status.pair.kind), QString::fromStdString(korvel::ListingCountsText(status)),
          short_counts};
}

// Each branch of Candidates returns at least two lines, so front() here and back() in
// FitStatusLine always have an element.
QString WholeStatusLine(const RunStatus& status) { return Candidates(status).front(); }

QString FitStatusLine(const RunStatus& status, const QFontMetrics& metrics, int room) {
  const QStringList lines = Candidates(status);
  for (const QString& line : lines)
    if (metrics.horizontalAdvance(line) <= room) return line;
  // Narrower than any window the program draws: the barest line, cut at its end.
  return metrics.elidedText(lines.back(), Qt::ElideRight, room);
}

QString FitText(const QString& text, const QFontMetrics& metrics, int room) {
  if (metrics.horizontalAdvance(text) <= room) return text;
  const QString more = QStringLiteral("…");
  // Goes back from the last character, so the longest head that fits wins: "AB。CD、EF" is tried as
  // "AB。CD…", then as "AB…". Stopping before index 0 keeps the result from being a lone "…".
  for (qsizetype end = text.size() - 1; end > 0; --end) {
    if (!QStringLiteral("。、（：").contains(text[end])) continue;
    const QString head = text.left(end) + more;
    if (metrics.horizontalAdvance(head) <= room) return head;
  }
  return metrics.elidedText(text, Qt::ElideRight, room);
}

}  // namespace korvel::app
