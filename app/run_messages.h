// What the window says about a run: the message at its end, the summary the
// status line keeps afterwards, and the waits and time left while it runs.
#pragma once

#include <QString>

#include "app/message_box.h"
#include "harvest/run_host.h"

namespace korvel::app {

// The one message at the end of a run that nobody stopped by closing the window.
MessageBoxRequest EndOfRunMessage(const korvel::RunReport& report);
// A run that found nothing at the build's local demo address: no site is set.
// Yes opens the options.
MessageBoxRequest NoSiteMessage(const QString& demo_root);

// The status line after the run, and whether it is an alert (drawn in red).
struct RunSummary {
  QString text;
  bool alert = false;
};
RunSummary SummaryOf(const korvel::RunReport& report);

// A wait longer than the pause, with the time left.
QString WaitText(const korvel::WaitNotice& wait);

// "残り約12分", "残り約1時間5分"; "残り1分未満" under a minute.
QString TimeLeftText(int seconds);

// "1分05秒", "12秒", "1時間02分".
QString DurationText(double seconds);

// The rows the result file holds (a resumed run counts the sessions before it).
int RowsInFile(const korvel::RunReport& report);

}  // namespace korvel::app
