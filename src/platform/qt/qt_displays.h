#pragma once
// Displays from Qt's screens.

#include "platform/displays.h"

class QScreen;

class QtDisplayService final : public DisplayService {
  Q_OBJECT

 public:
  explicit QtDisplayService(QObject* parent = nullptr);
  std::vector<DisplayRecord> getAllDisplays() const override;
  DisplayRecord getPrimaryDisplay() const override;
  static DisplayRecord fromScreen(const QScreen* screen);

 private:
  void watchScreen(QScreen* screen);
};
