#include "app/message_box.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QPushButton>

namespace korvel::app {
namespace {

// The box is at least this many full-width characters wide: a narrower one breaks
// Japanese sentences inside their words (取得し／ていない).
constexpr int kMinimumLineCharacters = 34;

int MinimumBoxWidth(const QWidget& box) {
  return box.fontMetrics().horizontalAdvance(QString(kMinimumLineCharacters, QChar(0x3042)));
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

// The resume question's own three buttons; Escape and the close box cancel.
MsgResult AskResumeRestartCancel(QMessageBox& box, MsgResult default_button) {
  QPushButton* resume = box.addButton(QStringLiteral("続きから取得"), QMessageBox::AcceptRole);
  QPushButton* restart = box.addButton(QStringLiteral("最初から取得"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
  resume->setObjectName(QStringLiteral("resumeButton"));
  restart->setObjectName(QStringLiteral("restartButton"));
  cancel->setObjectName(QStringLiteral("cancelButton"));
  box.setDefaultButton(default_button == MsgResult::Restart ? restart : resume);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == resume) return MsgResult::Resume;
  if (box.clickedButton() == restart) return MsgResult::Restart;
  return MsgResult::Cancel;
}

}  // namespace

QString BoxTitle(const MessageBoxRequest& request) {
  if (!request.caption.isEmpty()) return request.caption;
  if (request.buttons != MsgButtons::Ok) return QStringLiteral("確認");
  switch (request.icon) {
    case MsgIcon::Warning:
    case MsgIcon::Error: return QStringLiteral("エラー");
    case MsgIcon::Question: return QStringLiteral("確認");
    case MsgIcon::Information: break;
  }
  return QStringLiteral("お知らせ");
}

MsgResult ShowMessageBox(QWidget* parent, const MessageBoxRequest& request) {
  QMessageBox box(ToQtIcon(request.icon), BoxTitle(request), request.text, QMessageBox::NoButton, parent);
  // Texts may carry outside values (a path, an address, an error); never read them as markup.
  box.setTextFormat(Qt::PlainText);
  if (!request.details.isEmpty()) box.setInformativeText(request.details);
  // A short text must not squeeze the caption out of the title bar, nor a long one break inside words.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(MinimumBoxWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(),
                  0, 1, grid->columnCount());
  }
  if (request.topmost) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  switch (request.buttons) {
    case MsgButtons::ResumeRestartCancel:
      return AskResumeRestartCancel(box, request.default_button);
    case MsgButtons::YesNo: {
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(request.default_button == MsgResult::No ? QMessageBox::No : QMessageBox::Yes);
      box.setEscapeButton(QMessageBox::No);
      return box.exec() == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
    }
    case MsgButtons::Ok:
      break;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
  return MsgResult::Ok;
}

}  // namespace korvel::app
