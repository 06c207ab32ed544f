#pragma once
// Where time-based behaviour gets its clock and one-shot timers, so tests can drive time by hand.

#include <chrono>
#include <functional>
#include <memory>

class TimerHandle {
 public:
  virtual ~TimerHandle() = default;
  virtual void cancel() = 0;
  virtual bool isActive() const = 0;
};

class TimerSource {
 public:
  virtual ~TimerSource() = default;
  // Runs `action` once on the event loop after `delay`, unless cancelled first.
  virtual std::shared_ptr<TimerHandle> singleShot(std::chrono::milliseconds delay,
                                                  std::function<void()> action) = 0;
  // The current local wall-clock time.
  virtual std::chrono::system_clock::time_point now() const = 0;
};

// The real timers of the event loop of the thread that builds the source; they end with the source.
class QtTimerSource final : public TimerSource {
 public:
  QtTimerSource();
  ~QtTimerSource() override;
  std::shared_ptr<TimerHandle> singleShot(std::chrono::milliseconds delay,
                                          std::function<void()> action) override;
  std::chrono::system_clock::time_point now() const override;

  class Host;

 private:
  std::unique_ptr<Host> host_;
};
