#pragma once
// The system tray icon of window 0: shown with an icon file, removed on exit, and a listener for
// presses of the primary mouse button. There is no menu.

#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class SystemTray {
 public:
  virtual ~SystemTray() = default;
  // False on desktops without a tray (GNOME without its extension, a bare X server).
  virtual bool isAvailable() const = 0;
  // Shows the icon; `id` is a fresh short unique id for this start.
  virtual void setIcon(const QString& id, const QString& iconPath) = 0;
  virtual void remove() = 0;
  virtual bool isShown() const = 0;
  // Where the icon sits on screen (empty when unknown).
  virtual QRect geometry() const = 0;

  // The one listener of primary-button presses (empty: nobody listens).
  std::function<void()> onPrimaryPress;
};

// The desktop's tray through Qt.
std::unique_ptr<SystemTray> createSystemTray();
