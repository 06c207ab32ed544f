#include "platform/process_guard.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

void endWithParent(QProcess& process) {
  const pid_t parent = ::getpid();
  process.setChildProcessModifier([parent] {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died between fork and prctl.
    if (::getppid() != parent) ::_exit(0);
  });
}
