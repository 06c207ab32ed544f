// The input hook for the running platform, chosen here with the X11 backend at hand.
#include "platform/input_hook.h"
#include "platform/x11/x11_input_hook.h"

#include <QGuiApplication>

namespace {
// Where no global hook can work: initialisation fails and nothing is ever delivered.
class NullInputHook final : public InputHook {
 public:
  bool initialize() override { return false; }
  void addKeyListener(std::function<void(const KeyEvent&)>) override {}
  void addMouseListener(std::function<void(const MouseEvent&)>) override {}
};
}  // namespace

std::unique_ptr<InputHook> createInputHook() {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) return createX11InputHook();
  return std::make_unique<NullInputHook>();
}
