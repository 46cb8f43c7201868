/*
 * Runs three desktop actions through replaceable functions: each call looks in one process-wide
 * set and falls back to Qt or the platform where that member is empty.
 */
#include "app/desktop_actions.h"

#include <QApplication>
#include <utility>

#include "platform/open_file.h"
#include "platform/path_text.h"

namespace korvel::app {
namespace {

// A function-local static is built on first use, so callers depend on no start-up order.
DesktopActions& Installed() {
  static DesktopActions actions;
  return actions;
}

}  // namespace

void PlayQuestionSound() {
  if (Installed().play_question_sound) return Installed().play_question_sound();
  QApplication::beep();
}

void FlashUntilForeground(QWidget* window) {
  if (Installed().flash_until_foreground) return Installed().flash_until_foreground(window);
  // A duration of 0 keeps the alert until the window is activated.
  QApplication::alert(window, 0);
}

bool OpenWithAssociatedProgram(const QString& path) {
  if (Installed().open_with_associated_program) return Installed().open_with_associated_program(path);
  return platform::OpenWithAssociatedProgram(platform::PathFromUtf8(path.toStdString()));
}

// The whole set is replaced, so passing {} brings back all three real actions.
void SetDesktopActions(DesktopActions actions) { Installed() = std::move(actions); }

}  // namespace korvel::app
