#include "core/timer_source.h"

#include <QPointer>
#include <QTimer>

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
    t->start(delay);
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
