// Questions asked while a run goes on (中断確認, 終了確認). The run does not
// wait for the answer: when it ends first, the question no longer applies and
// is withdrawn, and the run's end is told after it, never beside it.
#include "app/desktop.h"
#include "app/main_window.h"

namespace korvel::app {

std::optional<MsgResult> MainWindow::askDuringRun(const MessageBoxRequest& question) {
  asking_during_run_ = true;
  const MsgResult answer = desktop_.showMessage(this, question);
  asking_during_run_ = false;
  if (!ended_while_asking_) return answer;
  const RunReport report = std::move(*ended_while_asking_);
  ended_while_asking_.reset();
  finishRun(report);
  return std::nullopt;
}

}  // namespace korvel::app
