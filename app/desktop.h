// What the window asks of the desktop around it: message boxes, the save
// dialog, the choice of earlier result files, the sound of a question, flashing until it comes to the front, and
// opening the result file. The window is given one; tests give it one that
// records and answers, so nothing of it is shared by the whole process.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "app/message_box.h"
#include "app/save_dialog.h"

class QWidget;

namespace korvel::app {

class Desktop {
 public:
  Desktop() = default;
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;
  virtual ~Desktop() = default;

  // Shows the box and returns the answer.
  virtual MsgResult showMessage(QWidget* parent, const MessageBoxRequest& request);
  // Closes the box open now, as its No or Cancel would: a question that no
  // longer applies (the run it asked about has ended).
  virtual void withdrawQuestion();
  // The chosen full path, or nothing when the user cancels.
  virtual std::optional<QString> askSaveFileName(QWidget* parent, const SaveDialogRequest& request);
  // Earlier result files to pass over the businesses of; empty when the user cancels.
  virtual QStringList askKnownFiles(QWidget* parent);
  virtual void playQuestionSound();
  virtual void flashUntilForeground(QWidget* window);
  // False when no program could be started for the file.
  virtual bool openWithAssociatedProgram(const QString& path);
};

}  // namespace korvel::app
