// The socket of a connection the demo site is answering, for its connection-level
// faults. The HTTP library does not hand the socket out, so it is found by its two ports.
#pragma once

#include <atomic>

namespace korvel::platform {

// -1 when it is not found (always on Windows, which has no such lookup).
int FindConnectionSocket(int local_port, int remote_port);
// Closes the connection with a TCP reset. The descriptor stays open (on a
// fresh unconnected socket) so that its owner can close it as usual.
void ResetConnection(int fd);
// Waits up to ms milliseconds, ending early when the peer closes or *stop is set.
void WaitWhileConnected(int fd, int ms, const std::atomic<bool>& stop);

}  // namespace korvel::platform
