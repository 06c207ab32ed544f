#pragma once
// A tray that is available or not as the test says, and whose icon a test can press.

#include "platform/system_tray.h"

class FakeSystemTray final : public SystemTray {
 public:
  bool available = true;
  QString id, iconPath;
  bool shown = false;
  int removals = 0;

  bool isAvailable() const override { return available; }
  void setIcon(const QString& newId, const QString& path) override {
    id = newId;
    iconPath = path;
    shown = true;
  }
  void remove() override {
    shown = false;
    ++removals;
  }
  bool isShown() const override { return shown; }
  QRect geometry() const override { return {}; }
  // A press of the primary button on the icon; false when nobody listens.
  bool press() {
    if (!onPrimaryPress) return false;
    onPrimaryPress();
    return true;
  }
};
