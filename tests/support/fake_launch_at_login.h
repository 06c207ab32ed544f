#pragma once
// Launch at login that only remembers what it was told.

#include <QString>

#include "platform/launch_at_login.h"

class FakeLaunchAtLogin final : public LaunchAtLogin {
 public:
  void setup(const QString& name, const QString& path) override {
    appName = name;
    executable = path;
  }
  bool isEnabled() const override { return enabled; }
  bool enable() override { return enabled = true; }
  bool disable() override { return !(enabled = false); }
  QString appName, executable;
  bool enabled = false;
};
