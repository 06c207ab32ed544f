#include "fake_timer_source.h"

struct FakeTimerSource::Pending final : TimerHandle {
  std::function<void()> action;
  bool active = true;
  void cancel() override { active = false; }
  bool isActive() const override { return active; }
};

std::shared_ptr<TimerHandle> FakeTimerSource::singleShot(std::chrono::milliseconds delay,
                                                         std::function<void()> action) {
  auto p = std::make_shared<Pending>();
  p->action = std::move(action);
  queue_.emplace(now_ + delay, p);
  return p;
}

void FakeTimerSource::advance(std::chrono::milliseconds by) {
  const auto end = now_ + by;
  while (!queue_.empty() && queue_.begin()->first <= end) {
    auto it = queue_.begin();
    now_ = it->first;
    auto p = it->second;
    queue_.erase(it);
    if (p->active) {
      p->active = false;
      p->action();
    }
  }
  now_ = end;
}

int FakeTimerSource::pendingCount() const {
  int n = 0;
  for (const auto& [t, p] : queue_)
    if (p->active) ++n;
  return n;
}
