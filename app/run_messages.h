// What the window says about a run: the message at its end, the summary the
// status line keeps afterwards, and the waits and time left while it runs.
#pragma once

#include <QString>

#include "app/message_box.h"
#include "harvest/run_host.h"

namespace korvel::app {

// What the end of a run is told beside its report: what the window knows of
// the file the run leaves.
struct RunEndFacts {
  bool can_go_on = false;  // the file has a journal that 取得開始 with the same file goes on from
};

// The one message at the end of a run that nobody stopped by closing the
// window: how it ended, what the file holds and lacks, and the way on.
MessageBoxRequest EndOfRunMessage(const korvel::RunReport& report, const RunEndFacts& facts);
// A run that found nothing at the build's local demo address: no site is set.
// Yes opens the options.
MessageBoxRequest NoSiteMessage(const QString& demo_root);

// The status line after the run, and whether it is an alert (drawn in red).
struct RunSummary {
  QString text;
  bool alert = false;
};
RunSummary SummaryOf(const korvel::RunReport& report, const RunEndFacts& facts);

// A wait longer than the pause, with the time left.
QString WaitText(const korvel::WaitNotice& wait);

// "残り約12分", "残り約1時間5分"; "残り1分未満" under a minute.
QString TimeLeftText(int seconds);

// "1分05秒", "12秒", "1時間02分".
QString DurationText(double seconds);

// The rows the result file holds (a resumed run counts the sessions before it).
int RowsInFile(const korvel::RunReport& report);

}  // namespace korvel::app
