#include "platform/system_tray.h"

#include <QIcon>
#include <QSystemTrayIcon>

namespace {

class QtSystemTray final : public SystemTray {
 public:
  QtSystemTray() {
    QObject::connect(&icon_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
      // A press of the primary button; the context-menu button and the middle button do nothing.
      if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) && onPrimaryPress)
        onPrimaryPress();
    });
  }
  bool isAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
  void setIcon(const QString& id, const QString& iconPath) override {
    icon_.setIcon(QIcon(iconPath));
    icon_.setToolTip(QStringLiteral("Tappora"));
    icon_.setObjectName(id);
    icon_.show();
  }
  void remove() override { icon_.hide(); }
  bool isShown() const override { return icon_.isVisible(); }
  QRect geometry() const override { return icon_.geometry(); }

 private:
  QSystemTrayIcon icon_;
};

}  // namespace

std::unique_ptr<SystemTray> createSystemTray() { return std::make_unique<QtSystemTray>(); }
