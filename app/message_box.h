// A message to the user as a request: what the box says and which answers it
// offers. The window shows it through its Desktop (app/desktop.h).
#pragma once

#include <QString>
#include <utility>

class QWidget;

namespace korvel::app {

enum class MsgIcon { Information, Question, Warning, Error };
// ResumeRestartCancel: 続きから取得 / 最初から取得 / キャンセル.
enum class MsgButtons { Ok, YesNo, ResumeRestartCancel };
enum class MsgResult { Ok, Yes, No, Resume, Restart, Cancel };

struct MessageBoxRequest {
  MessageBoxRequest() = default;
  MessageBoxRequest(QString text_, QString caption_, MsgIcon icon_ = MsgIcon::Information,
                    MsgButtons buttons_ = MsgButtons::Ok, MsgResult default_button_ = MsgResult::Ok,
                    bool topmost_ = false, QString details_ = {})
      : text(std::move(text_)),
        caption(std::move(caption_)),
        icon(icon_),
        buttons(buttons_),
        default_button(default_button_),
        topmost(topmost_),
        details(std::move(details_)) {}

  QString text;
  QString caption;  // empty: the title the box's kind calls for (BoxTitle)
  MsgIcon icon = MsgIcon::Information;
  MsgButtons buttons = MsgButtons::Ok;
  MsgResult default_button = MsgResult::Ok;  // Ok or Yes unless a box says otherwise
  bool topmost = false;                      // kept above all windows
  QString details;                           // shown below the text (a summary, an address)
};

// The title a box shows: its own caption, else 確認 for a question (any box with
// a choice), エラー for a warning or an error, お知らせ for information.
QString BoxTitle(const MessageBoxRequest& request);

// Shows the box and returns the answer.
MsgResult ShowMessageBox(QWidget* parent, const MessageBoxRequest& request);

}  // namespace korvel::app
