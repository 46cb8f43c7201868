// バージョン情報: the program's version and copyright, and the terms of what it ships from others
// (common/program_paths.h, LicenceNoticesPath). F1 or the window's context menu opens it.
#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace korvel::app {

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent);

 private:
  QPlainTextEdit* noticesText = nullptr;
};

// バージョン情報 with the licences: F1, or the context menu of the window's free space, since the
// window's fixed layout has no room for a button.
void AddAboutAction(QWidget* window);

}  // namespace korvel::app
