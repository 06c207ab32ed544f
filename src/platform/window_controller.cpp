#include "platform/window_controller.h"

#include <QScreen>

void WindowController::center() {
  if (!window_) return;
  QScreen* screen = window_->screen();
  if (!screen) return;
  QRect frame = window_->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window_->move(frame.topLeft());
}
