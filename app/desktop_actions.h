// What the end of a run does on the desktop besides message boxes: the sound
// for questions, flashing the window until it comes to the front, and opening
// the result file. Behind a seam so tests can see each without side effects.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace korvel::app {

struct DesktopActions {
  std::function<void()> play_question_sound;
  std::function<void(QWidget* window)> flash_until_foreground;
  std::function<bool(const QString& path)> open_with_associated_program;
};

void PlayQuestionSound();
void FlashUntilForeground(QWidget* window);
// False when no program could be started for the file.
bool OpenWithAssociatedProgram(const QString& path);

// Replaces the actions; an empty member keeps the real one.
void SetDesktopActions(DesktopActions actions);

}  // namespace korvel::app
