#include "platform/key_repeat.h"

KeyRepeat::KeyRepeat(TimerSource* timers) : timers_(timers) {
  if (!timers_) {
    ownTimers_ = std::make_unique<QtTimerSource>();
    timers_ = ownTimers_.get();
  }
}

KeyRepeat::~KeyRepeat() { stop(); }

void KeyRepeat::start(int keycode, std::chrono::milliseconds delay, std::chrono::milliseconds interval,
                      std::function<void()> again) {
  stop();
  keycode_ = keycode;
  again_ = std::move(again);
  schedule(delay, interval);
}

void KeyRepeat::schedule(std::chrono::milliseconds delay, std::chrono::milliseconds interval) {
  timer_ = timers_->singleShot(delay, [this, interval] {
    schedule(interval, interval);
    again_();
  });
}

void KeyRepeat::stop() {
  if (timer_) timer_->cancel();
  timer_.reset();
  keycode_ = -1;
}
