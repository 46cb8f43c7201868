#include "app/message_box.h"

#include <QMessageBox>
#include <utility>

namespace korvel::app {
namespace {

MessageBoxHandler& InstalledHandler() {
  static MessageBoxHandler handler;
  return handler;
}

QMessageBox::Icon ToQtIcon(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Information: break;
  }
  return QMessageBox::Information;
}

MsgResult ShowDialog(QWidget* parent, const MessageBoxRequest& request) {
  QMessageBox box(ToQtIcon(request.icon), request.caption, request.text, QMessageBox::NoButton, parent);
  // Texts may carry outside values (a path, an address, an error); never read them as markup.
  box.setTextFormat(Qt::PlainText);
  if (request.buttons == MsgButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(request.default_button == MsgResult::No ? QMessageBox::No : QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
  }
  if (request.topmost) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  const int answer = box.exec();
  if (request.buttons == MsgButtons::Ok) return MsgResult::Ok;
  return answer == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
}

}  // namespace

MsgResult ShowMessageBox(QWidget* parent, const MessageBoxRequest& request) {
  if (InstalledHandler()) return InstalledHandler()(request);
  return ShowDialog(parent, request);
}

void SetMessageBoxHandler(MessageBoxHandler handler) { InstalledHandler() = std::move(handler); }

}  // namespace korvel::app
