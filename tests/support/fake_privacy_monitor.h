#pragma once
// A privacy monitor that a test switches by hand.

#include <functional>

#include "platform/privacy_monitor.h"

class FakePrivacyMonitor final : public PrivacyMonitor {
 public:
  int starts = 0;
  int checks = 0;
  // Runs at each checkAtKey(), to change the answer as a terminal would.
  std::function<void()> onCheckAtKey;

  void start() override { ++starts; }
  void checkAtKey() override {
    ++checks;
    if (onCheckAtKey) onCheckAtKey();
  }
  bool isPrivate() const override { return private_; }
  void setPrivate(bool on) {
    if (on == private_) return;
    private_ = on;
    emit privateChanged(on);
  }

 private:
  bool private_ = false;
};
