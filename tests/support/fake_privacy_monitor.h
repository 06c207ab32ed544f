#pragma once
// A privacy monitor that a test switches by hand.

#include "platform/privacy_monitor.h"

class FakePrivacyMonitor final : public PrivacyMonitor {
 public:
  int starts = 0;

  void start() override { ++starts; }
  bool isPrivate() const override { return private_; }
  void setPrivate(bool on) {
    if (on == private_) return;
    private_ = on;
    emit privateChanged(on);
  }

 private:
  bool private_ = false;
};
