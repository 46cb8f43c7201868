/*
 * Lets a second launch bring the first one's window forward, in one of two ways chosen at build
 * time. With Qt's network module, AskRunningWindowToShow connects to the socket on which
 * ActivationListener listens, and the listener emits showRequested. Without it, the asking process
 * raises the window itself and the listener stays idle.
 */
#include "app/window_activation.h"

#ifdef KORVEL_WITH_QT_NETWORK
#include <QLocalServer>
#include <QLocalSocket>
#else
#include "app/main_window.h"
#include "platform/window_front.h"
#endif

namespace korvel::app {

#ifdef KORVEL_WITH_QT_NETWORK

namespace {

constexpr int kConnectTimeoutMs = 1000;

}  // namespace

// Both processes must arrive at the same name, so it depends on nothing but the user's
// environment.
QString ActivationSocketName() {
  QString user = qEnvironmentVariable("USER");
  if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
  return QStringLiteral("Korvel_Search-") + user;
}

bool AskRunningWindowToShow() {
  QLocalSocket socket;
  socket.connectToServer(ActivationSocketName());
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  // The connection alone is the request: the listener signals on it without reading these bytes.
  socket.write("show\n");
  socket.waitForBytesWritten(kConnectTimeoutMs);
  socket.disconnectFromServer();
  return true;
}

ActivationListener::ActivationListener(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  // The access option takes effect when listen() creates the socket, so it has to be set before.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // This instance holds the single-instance lock, so a socket left by a crash is stale.
  QLocalServer::removeServer(ActivationSocketName());
  server_->listen(ActivationSocketName());
  connect(server_, &QLocalServer::newConnection, this, [this] {
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      emit showRequested();
    }
  });
}

#else

// Without Qt's local sockets, the running window is found by its title.
QString ActivationSocketName() { return {}; }

bool AskRunningWindowToShow() { return platform::BringWindowTitledToFront(ProductTitle().toStdString()); }

// server_ stays null here and showRequested is never emitted.
ActivationListener::ActivationListener(QObject* parent) : QObject(parent) {}

#endif

}  // namespace korvel::app
