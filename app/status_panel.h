// The window's bottom strip: the status line, sized to its text against the
// right edge, and the progress bar, mirrored on the taskbar button where the
// system has one. A run's status is fitted to the room and fitted again when
// the window's width changes.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "app/status_line.h"

class QLabel;
class QProgressBar;

namespace korvel::app {

class StatusPanel : public QWidget {
  Q_OBJECT

 public:
  explicit StatusPanel(QWidget* window);

  // A text of the window's own, in red for an alert; a run's status is no longer followed.
  void showText(const QString& text, bool alert = false);
  // The run's newest status; a wait shows in red.
  void showRunStatus(const RunStatus& status);
  // done of total pairs; an empty bar while the total is unknown.
  void showProgress(int done, int total);
  // The bar empty and the taskbar button plain again.
  void clearProgress();
  // A run's end: the taskbar button plain again, the bar where the run left it.
  void endProgress();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Follows the window's width.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int room() const;
  void drawRunStatus();
  void drawText();
  void drawLine(const QString& text, const QString& whole, bool alert);

  QLabel* statusLabel_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  // The run's newest status while it is the line's text.
  std::optional<RunStatus> run_status_;
  // The window's own text while it is the line's text, fitted again on a resize.
  QString text_ = QStringLiteral("\u3000\u3000");
  bool alert_ = false;
  bool own_text_ = false;  // a text was shown: the placeholder stays as placed until then
  bool taskbar_progress_ = false;
};

}  // namespace korvel::app
