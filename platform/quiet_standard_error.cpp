/*
 * Points descriptor 2 at the null device while work runs and keeps a duplicate to put back
 * afterwards. Acting on the descriptor and not on the stream catches stdio output and direct
 * writes alike.
 */
#include "platform/quiet_standard_error.h"

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace korvel::platform {

#ifdef _WIN32

void WithoutStandardError(const std::function<void()>& work) {
  // Text buffered before work still belongs to the real standard error.
  std::fflush(stderr);
  const int saved = _dup(2);
  const int nowhere = _open("NUL", _O_WRONLY);
  if (saved < 0 || nowhere < 0 || _dup2(nowhere, 2) != 0) {
    if (nowhere >= 0) _close(nowhere);
    if (saved >= 0) _close(saved);
    work();  // said twice rather than not done
    return;
  }
  _close(nowhere);
  work();
  std::fflush(stderr);
  _dup2(saved, 2);
  _close(saved);
}

#else

void WithoutStandardError(const std::function<void()>& work) {
  std::fflush(stderr);
  const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved < 0 || nowhere < 0 || ::dup2(nowhere, STDERR_FILENO) < 0) {
    if (nowhere >= 0) ::close(nowhere);
    if (saved >= 0) ::close(saved);
    work();  // said twice rather than not done
    return;
  }
  ::close(nowhere);
  work();
  // Flushed while descriptor 2 still leads nowhere, else text buffered during work would come out
  // after the restore.
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
}

#endif

}  // namespace korvel::platform
