#include "platform/linux/arrival_watch.h"

#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

ArrivalWatch::ArrivalWatch(int fd, std::function<void()> onArrival) {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  stop_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event arrival{};
  arrival.events = EPOLLIN | EPOLLET;
  arrival.data.fd = fd;
  epoll_event stop{};
  stop.events = EPOLLIN;
  stop.data.fd = stop_;
  if (epoll_ < 0 || stop_ < 0 || epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &arrival) != 0 ||
      epoll_ctl(epoll_, EPOLL_CTL_ADD, stop_, &stop) != 0)
    return;
  thread_ = std::thread([this, onArrival = std::move(onArrival)] {
    pthread_setname_np(pthread_self(), "input-watch");
    for (;;) {
      epoll_event events[2];
      const int n = epoll_wait(epoll_, events, 2, -1);
      if (n < 0 && errno != EINTR) return;
      for (int i = 0; i < n; ++i) {
        if (events[i].data.fd == stop_) return;
        onArrival();
      }
    }
  });
}

ArrivalWatch::~ArrivalWatch() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    (void)!::write(stop_, &one, sizeof one);
    thread_.join();
  }
  if (stop_ >= 0) ::close(stop_);
  if (epoll_ >= 0) ::close(epoll_);
}
