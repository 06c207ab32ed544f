#pragma once
// Launch at login that remembers what it was told; enabling or disabling can be made to fail.

#include <QString>

#include "platform/launch_at_login.h"

class FakeLaunchAtLogin final : public LaunchAtLogin {
 public:
  void setup(const QString& name, const QString& path) override {
    appName = name;
    executable = path;
  }
  bool isEnabled() const override { return enabled; }
  bool enable() override {
    ++calls;
    if (refuse) return false;
    return enabled = true;
  }
  bool disable() override {
    ++calls;
    if (refuse) return false;
    enabled = false;
    return true;
  }
  QString appName, executable;
  bool enabled = false;
  bool refuse = false;  // the system refuses every change
  int calls = 0;
};
