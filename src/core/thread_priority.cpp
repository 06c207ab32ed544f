#include "core/thread_priority.h"

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// Ten steps below normal: about a tenth of a normal thread's share of a busy core.
constexpr int backgroundNice = 10;
}  // namespace

// On Linux the nice value of PRIO_PROCESS with a thread id is that thread's alone.
BackgroundPriority::BackgroundPriority() {
  errno = 0;
  before_ = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
  if (errno != 0) before_ = 0;
  if (before_ < backgroundNice) ::setpriority(PRIO_PROCESS, id_t(::gettid()), backgroundNice);
}

BackgroundPriority::~BackgroundPriority() {
  // Raising it back needs a privilege (or a nice limit) that most users lack; the thread then
  // stays lower, which only makes later work of its kind wait on a busy machine too.
  ::setpriority(PRIO_PROCESS, id_t(::gettid()), before_);
}
