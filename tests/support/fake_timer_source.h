#pragma once
// A timer source whose time moves only when a test advances it.

#include "core/timer_source.h"

#include <map>
#include <memory>

class FakeTimerSource final : public TimerSource {
 public:
  std::shared_ptr<TimerHandle> singleShot(std::chrono::milliseconds delay,
                                          std::function<void()> action) override;
  std::chrono::system_clock::time_point now() const override { return now_; }

  // Moves the clock forward, firing every due timer in order of its due time.
  void advance(std::chrono::milliseconds by);
  void setNow(std::chrono::system_clock::time_point t) { now_ = t; }
  int pendingCount() const;

 private:
  struct Pending;
  std::chrono::system_clock::time_point now_{std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} +
                                             std::chrono::hours{9}};
  std::multimap<std::chrono::system_clock::time_point, std::shared_ptr<Pending>> queue_;
};
