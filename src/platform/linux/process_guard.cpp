#include "platform/process_guard.h"

#include <QProcess>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

void endWithParent(QProcess& process, int inheritedFd) {
  const pid_t parent = ::getpid();
  process.setChildProcessModifier([parent, inheritedFd] {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died between fork and prctl.
    if (::getppid() != parent) ::_exit(0);
    if (inheritedFd >= 0) ::fcntl(inheritedFd, F_SETFD, 0);
  });
}
