#include "core/timer_source.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

// The timer lives until it fires or is cancelled, whether or not anyone keeps the handle.
class QtTimerHandle final : public TimerHandle {
 public:
  QtTimerHandle(std::chrono::milliseconds delay, std::function<void()> action) : timer_(new QTimer) {
    QTimer* t = timer_;
    t->setSingleShot(true);
    t->setTimerType(Qt::PreciseTimer);
    QObject::connect(t, &QTimer::timeout, t, [t, action = std::move(action)] {
      t->deleteLater();
      action();
    });
    // QTimer counts in int milliseconds: a longer delay would not start at all, and the timer
    // would then wait for ever. Nothing of ours waits that long, so it is capped.
    t->start(std::clamp(delay, std::chrono::milliseconds(0), std::chrono::milliseconds(std::numeric_limits<int>::max())));
  }
  void cancel() override {
    if (timer_) {
      timer_->stop();
      timer_->deleteLater();
      timer_ = nullptr;
    }
  }
  bool isActive() const override { return timer_ && timer_->isActive(); }

 private:
  QPointer<QTimer> timer_;
};

}  // namespace

std::shared_ptr<TimerHandle> QtTimerSource::singleShot(std::chrono::milliseconds delay,
                                                       std::function<void()> action) {
  return std::make_shared<QtTimerHandle>(delay, std::move(action));
}

std::chrono::system_clock::time_point QtTimerSource::now() const {
  return std::chrono::system_clock::now();
}
