// A second launch asks the running window to come to the front, through a
// local socket named per user (where Qt has none, the Windows build, by the
// window's title through platform/).
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace korvel::app {

// The socket's name for this user.
QString ActivationSocketName();

// Asks the running instance to bring its window forward; false when none answered.
bool AskRunningWindowToShow();

// Listens for those requests while the window lives and signals each one.
class ActivationListener : public QObject {
  Q_OBJECT

 public:
  explicit ActivationListener(QObject* parent = nullptr);

 signals:
  void showRequested();

 private:
  QLocalServer* server_ = nullptr;
};

}  // namespace korvel::app
