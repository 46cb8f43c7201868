#include "app/status_line.h"

#include <QFontMetrics>

#include "app/run_messages.h"

namespace korvel::app {
namespace {

const QString kEllipsis = QStringLiteral("…");

bool Fits(const QFontMetrics& metrics, const QString& text, int room) { return metrics.horizontalAdvance(text) <= room; }

// part cut in the middle to fit beside the rest of the line; nothing when only the ellipsis would be left.
std::optional<QString> Squeezed(const QString& part, const QString& rest, const QFontMetrics& metrics, int room) {
  const QString cut = metrics.elidedText(part, Qt::ElideMiddle, room - metrics.horizontalAdvance(rest));
  if (cut.isEmpty() || cut == kEllipsis) return std::nullopt;
  return cut;
}

QString ProgressText(const RunStatus& status) {
  QString progress =
      QStringLiteral("（%1/%2組・%3件取得").arg(status.pairs_done).arg(status.pairs_total).arg(status.rows_in_file);
  if (status.seconds_left >= 0) progress += QStringLiteral("・") + TimeLeftText(status.seconds_left);
  return progress + QStringLiteral("）");
}

QString FitListing(const ListingLine& line, const QString& progress, const QFontMetrics& metrics, int room) {
  const QString head = line.place + QStringLiteral(" - ");
  const QString tail = line.kind + line.counts + progress;
  const QString separator = QStringLiteral(" > ");
  if (!line.genre.isEmpty()) {
    const QString whole = head + line.genre + separator + tail;
    if (Fits(metrics, whole, room)) return whole;
    if (const auto genre = Squeezed(line.genre, head + separator + tail, metrics, room)) {
      const QString text = head + *genre + separator + tail;
      if (Fits(metrics, text, room)) return text;
    }
  }
  if (Fits(metrics, head + tail, room)) return head + tail;
  const QString after_kind = line.counts + progress;
  if (const auto kind = Squeezed(line.kind, head + after_kind, metrics, room)) {
    const QString text = head + *kind + after_kind;
    if (Fits(metrics, text, room)) return text;
  }
  return metrics.elidedText(head + tail, Qt::ElideMiddle, room);
}

}  // namespace

ListingLine ListingLineOf(const korvel::ListingStatus& status) {
  return {QString::fromStdString(status.pair.place), QString::fromStdString(status.pair.genre), QString::fromStdString(status.pair.kind),
          QString::fromStdString(korvel::ListingCountsText(status))};
}

QString FitStatusLine(const RunStatus& status, const QFontMetrics& metrics, int room) {
  const QString progress = ProgressText(status);
  if (!status.wait && status.listing) return FitListing(*status.listing, progress, metrics, room);
  const QString news = status.wait ? WaitText(*status.wait) : QString();
  if (Fits(metrics, news + progress, room)) return news + progress;
  if (const auto cut = Squeezed(news, progress, metrics, room)) return *cut + progress;
  return metrics.elidedText(news + progress, Qt::ElideMiddle, room);
}

}  // namespace korvel::app
