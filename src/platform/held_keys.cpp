#include "platform/held_keys.h"

HeldKeys::HeldKeys(TimerSource* timers) : timers_(timers) {
  if (!timers_) {
    ownTimers_ = std::make_unique<QtTimerSource>();
    timers_ = ownTimers_.get();
  }
}

HeldKeys::~HeldKeys() { stopRepeat(); }

bool HeldKeys::press(int keycode, Key key, std::optional<Repeat> repeat, std::function<void(Key)> again) {
  // As with a server's own repeat, a new press ends the repeat of the key held before it.
  stopRepeat();
  const bool fresh = down_.insert_or_assign(keycode, key).second;
  if (repeat) {
    repeating_ = keycode;
    again_ = [again = std::move(again), key] { again(key); };
    schedule(repeat->delay, repeat->interval);
  }
  return fresh;
}

std::optional<Key> HeldKeys::release(int keycode) {
  auto it = down_.find(keycode);
  if (it == down_.end()) return std::nullopt;
  const Key key = it->second;
  down_.erase(it);
  if (keycode == repeating_) stopRepeat();
  return key;
}

std::vector<Key> HeldKeys::releaseAll() {
  stopRepeat();
  std::vector<Key> keys;
  for (const auto& [keycode, key] : down_) keys.push_back(key);
  down_.clear();
  return keys;
}

void HeldKeys::schedule(std::chrono::milliseconds delay, std::chrono::milliseconds interval) {
  timer_ = timers_->singleShot(delay, [this, interval] {
    schedule(interval, interval);
    again_();
  });
}

void HeldKeys::stopRepeat() {
  if (timer_) timer_->cancel();
  timer_.reset();
  repeating_ = -1;
}
