#include "app/status_panel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <cstdint>

#include "app/window_layout.h"
#include "platform/taskbar.h"

namespace korvel::app {
namespace {

const std::vector<QString>& ControlNames() {
  static const std::vector<QString> names = {QStringLiteral("statusLabel"), QStringLiteral("progressBar")};
  return names;
}

}  // namespace

StatusPanel::StatusPanel(QWidget* window) : QWidget(window) {
  setObjectName(QStringLiteral("statusPanel"));
  setGeometry(PlaceOfAll(ControlNames()));
  statusLabel_ = Place<QLabel>(this, QStringLiteral("statusLabel"), pos());
  statusLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // On the window's Button background a label would draw in ButtonText, and
  // the red of an alert would never show.
  statusLabel_->setForegroundRole(QPalette::WindowText);
  statusLabel_->setText(text_);

  progressBar_ = Place<QProgressBar>(this, QStringLiteral("progressBar"), pos());
  progressBar_->setRange(0, 100);
  progressBar_->setValue(0);
  progressBar_->setTextVisible(false);

  taskbar_progress_ = platform::InitializeTaskbarAPI();
  window->installEventFilter(this);
}

void StatusPanel::showText(const QString& text, bool alert) {
  run_status_.reset();
  own_text_ = true;
  text_ = text;
  alert_ = alert;
  drawText();
}

void StatusPanel::showRunStatus(const RunStatus& status) {
  run_status_ = status;
  drawRunStatus();
}

void StatusPanel::showProgress(int done, int total) {
  // A bar whose maximum is 0 would show "busy" instead of an empty bar.
  progressBar_->setRange(0, std::max(total, 1));
  progressBar_->setValue(std::min(done, std::max(total, 1)));
  if (taskbar_progress_ && total > 0)
    platform::SetTaskbarProgressValue(static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total));
}

void StatusPanel::clearProgress() {
  endProgress();
  progressBar_->setValue(0);
}

void StatusPanel::endProgress() {
  if (taskbar_progress_) platform::SetTaskbarProgressState(platform::TaskbarProgressState::None);
}

void StatusPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (run_status_) return drawRunStatus();
  if (own_text_) drawText();
}

bool StatusPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) resize(parentWidget()->width(), height());
  return QWidget::eventFilter(watched, event);
}

int StatusPanel::room() const { return width() - (kClientWidth - kStatusRightEdge) - kStatusLeftMargin; }

void StatusPanel::drawRunStatus() {
  if (!run_status_) return;
  drawLine(FitStatusLine(*run_status_, QFontMetrics(statusLabel_->font()), room()), WholeStatusLine(*run_status_),
           run_status_->wait.has_value());
}

void StatusPanel::drawText() { drawLine(FitText(text_, QFontMetrics(statusLabel_->font()), room()), text_, alert_); }

// The tooltip holds the whole text when the line says less.
void StatusPanel::drawLine(const QString& text, const QString& whole, bool alert) {
  statusLabel_->setToolTip(text == whole ? QString() : whole);
  QPalette palette = statusLabel_->palette();
  palette.setColor(QPalette::WindowText, alert ? QColor(Qt::red) : this->palette().color(QPalette::WindowText));
  statusLabel_->setPalette(palette);
  statusLabel_->setText(text);
  // Only the width follows the text: a taller label would reach over the
  // progress bar, and its repaints would stand in for the bar's own.
  const QRect place = PlaceOf(QStringLiteral("statusLabel")).translated(-pos());
  const int right_edge = width() - (kClientWidth - kStatusRightEdge);
  const int label_width = std::min(std::max(statusLabel_->sizeHint().width(), 1), right_edge);
  statusLabel_->setGeometry(right_edge - label_width, place.y(), label_width, place.height());
}

}  // namespace korvel::app
