/*
 * Gives the views a common look and keyboard behaviour by three means: a style sheet, the widget's
 * palette and an event filter. The functions don't depend on each other, but ShowSelectionAndFocus
 * replaces the style sheet the view had.
 */
#include "app/view_style.h"

#include <QEvent>
#include <QObject>
#include <QPalette>
#include <QWidget>

namespace korvel::app {
namespace {

// Input methods turn the attribute back on as the focus arrives.
class InputMethodOff : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The cast holds because KeepInputMethodOff installs this filter on widgets alone. The event
    // is still passed on, so the view takes the focus as usual.
    if (event->type() == QEvent::FocusIn) static_cast<QWidget*>(watched)->setAttribute(Qt::WA_InputMethodEnabled, false);
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

QString CaptionWithItsOwnBlank() { return QStringLiteral("QCheckBox { spacing: 1px; }"); }

void ShowSelectionAndFocus(QWidget* view) {
  QPalette palette = view->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  view->setPalette(palette);
  // The selector names the view's own class, so that its scroll bars don't take the border too.
  view->setStyleSheet(QStringLiteral("%1:focus { border: 2px solid palette(highlight); }")
                          .arg(QString::fromLatin1(view->metaObject()->className())));
}

void KeepInputMethodOff(QWidget* view) {
  view->setAttribute(Qt::WA_InputMethodEnabled, false);
  // The view owns the filter, which is deleted with it.
  view->installEventFilter(new InputMethodOff(view));
}

}  // namespace korvel::app
