#pragma once
// An input hook whose events the test pushes in.

#include <functional>
#include <utility>
#include <vector>

#include "platform/input_hook.h"

class FakeInputHook final : public InputHook {
 public:
  bool initialize() override {
    ++initializeCalls;
    if (onInitialize) onInitialize();
    return initializeResult;
  }
  void addKeyListener(std::function<void(const KeyEvent&)> l) override { keyListeners.push_back(std::move(l)); }
  void addMouseListener(std::function<void(const MouseEvent&)> l) override { mouseListeners.push_back(std::move(l)); }
  void watchInput(std::function<void()> f) override { inputWatch = std::move(f); }
  void push(const MouseEvent& e) {
    for (auto& l : mouseListeners) l(e);
  }
  void push(const KeyEvent& e) {
    for (auto& l : keyListeners) l(e);
  }

  bool initializeResult = true;
  int initializeCalls = 0;
  // Runs inside initialize(), for tests of what happens before the hook starts.
  std::function<void()> onInitialize;
  std::vector<std::function<void(const KeyEvent&)>> keyListeners;
  std::vector<std::function<void(const MouseEvent&)>> mouseListeners;
  std::function<void()> inputWatch;
};
