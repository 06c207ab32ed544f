#include "platform/input_hook.h"

namespace {
// Where no global hook can work: initialisation fails and nothing is ever delivered.
class NullInputHook final : public InputHook {
 public:
  bool initialize() override { return false; }
  void addKeyListener(std::function<void(const KeyEvent&)>) override {}
  void addMouseListener(std::function<void(const MouseEvent&)>) override {}
};
}  // namespace

std::unique_ptr<InputHook> createInputHook() { return std::make_unique<NullInputHook>(); }
