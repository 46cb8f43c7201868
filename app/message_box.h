// Every message to the user goes through here, so tests can answer the boxes
// and read exactly what was shown.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace korvel::app {

enum class MsgIcon { Information, Question, Warning, Error };
enum class MsgButtons { Ok, YesNo };
enum class MsgResult { Ok, Yes, No };

struct MessageBoxRequest {
  QString text;
  QString caption;
  MsgIcon icon = MsgIcon::Information;
  MsgButtons buttons = MsgButtons::Ok;
  MsgResult default_button = MsgResult::Ok;  // Ok or Yes unless a box says otherwise
  bool topmost = false;                      // kept above all windows
};

using MessageBoxHandler = std::function<MsgResult(const MessageBoxRequest&)>;

// Shows the box (or hands it to the installed handler) and returns the answer.
MsgResult ShowMessageBox(QWidget* parent, const MessageBoxRequest& request);

// Replaces the dialog; an empty handler brings the real dialog back.
void SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace korvel::app
