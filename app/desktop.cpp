/*
 * Answers the window's requests with Qt's message boxes, file dialogs, beep and window alert and
 * with the platform's file opener; nothing is kept between calls.
 */
#include "app/desktop.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/open_file.h"
#include "platform/path_text.h"

namespace korvel::app {

MsgResult Desktop::showMessage(QWidget* parent, const MessageBoxRequest& request) {
  return ShowMessageBox(parent, request);
}

void Desktop::withdrawQuestion() {
  // With no modal widget open the cast gives null and nothing happens. A modal widget that is not
  // a message box, such as a file dialog, stays open.
  if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->done(QMessageBox::No);
}

std::optional<QString> Desktop::askSaveFileName(QWidget* parent, const SaveDialogRequest& request) {
  return AskSaveFileName(parent, request);
}

QStringList Desktop::askKnownFiles(QWidget* parent) {
  return QFileDialog::getOpenFileNames(parent, QStringLiteral("取得済みの結果ファイル"), QString(),
                                       ToQtNameFilters(CsvFileFilter()));
}

void Desktop::playQuestionSound() { QApplication::beep(); }

void Desktop::flashUntilForeground(QWidget* window) {
  // A duration of 0 keeps the alert until the window is activated.
  QApplication::alert(window, 0);
}

bool Desktop::openWithAssociatedProgram(const QString& path) {
  // The path crosses from QString to the platform's path type as UTF-8.
  return platform::OpenWithAssociatedProgram(platform::PathFromUtf8(path.toStdString()));
}

}  // namespace korvel::app
