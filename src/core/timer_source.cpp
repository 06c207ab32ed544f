#include "core/timer_source.h"

#include <QObject>
#include <QPointer>
#include <QTimerEvent>

#include <algorithm>
#include <limits>
#include <unordered_map>

// Receives the events of every timer of one source: a timer costs an entry here rather than an
// object of its own that must be connected, and later deleted through the event loop.
class QtTimerSource::Host final : public QObject {
 public:
  struct Ticket {
    int id = 0;
    quint64 serial = 0;  // tells apart timers that get the id of one that ended
  };

  Ticket start(std::chrono::milliseconds delay, std::function<void()> action) {
    // Timers count in int milliseconds: a longer delay would not start at all, and the timer would
    // then wait for ever. Nothing of ours waits that long, so it is capped.
    const auto capped =
        std::clamp(delay, std::chrono::milliseconds(0), std::chrono::milliseconds(std::numeric_limits<int>::max()));
    const int id = startTimer(capped, Qt::PreciseTimer);
    if (id == 0) return {};
    const Ticket ticket{id, ++lastSerial_};
    pending_[id] = {ticket.serial, std::move(action)};
    return ticket;
  }

  bool isPending(Ticket ticket) const {
    const auto it = pending_.find(ticket.id);
    return it != pending_.end() && it->second.serial == ticket.serial;
  }

  void cancel(Ticket ticket) {
    if (!isPending(ticket)) return;
    killTimer(ticket.id);
    pending_.erase(ticket.id);
  }

 protected:
  void timerEvent(QTimerEvent* event) override {
    const auto it = pending_.find(event->timerId());
    if (it == pending_.end()) return;
    killTimer(event->timerId());
    const std::function<void()> action = std::move(it->second.action);
    pending_.erase(it);
    action();
  }

 private:
  struct Pending {
    quint64 serial;
    std::function<void()> action;
  };
  std::unordered_map<int, Pending> pending_;
  quint64 lastSerial_ = 0;
};

namespace {

// The timer runs until it fires or is cancelled, whether or not anyone keeps the handle.
class QtTimerHandle final : public TimerHandle {
 public:
  QtTimerHandle(QtTimerSource::Host* host, QtTimerSource::Host::Ticket ticket) : host_(host), ticket_(ticket) {}
  void cancel() override {
    if (host_) host_->cancel(ticket_);
  }
  bool isActive() const override { return host_ && host_->isPending(ticket_); }

 private:
  QPointer<QtTimerSource::Host> host_;
  QtTimerSource::Host::Ticket ticket_;
};

}  // namespace

QtTimerSource::QtTimerSource() : host_(std::make_unique<Host>()) {}

QtTimerSource::~QtTimerSource() = default;

std::shared_ptr<TimerHandle> QtTimerSource::singleShot(std::chrono::milliseconds delay,
                                                       std::function<void()> action) {
  return std::make_shared<QtTimerHandle>(host_.get(), host_->start(delay, std::move(action)));
}

std::chrono::system_clock::time_point QtTimerSource::now() const {
  return std::chrono::system_clock::now();
}
