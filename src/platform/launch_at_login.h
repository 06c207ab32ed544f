#pragma once
// Registering the application to start when the user logs in.

#include <QString>

#include <memory>

class LaunchAtLogin {
 public:
  virtual ~LaunchAtLogin() = default;
  virtual void setup(const QString& appName, const QString& executablePath) = 0;
  virtual bool isEnabled() const = 0;
  // Both return false (with a console line) when the system refused the change.
  virtual bool enable() = 0;
  virtual bool disable() = 0;
};

// The desktop's own mechanism (on Linux, an XDG autostart entry).
std::unique_ptr<LaunchAtLogin> createLaunchAtLogin();
