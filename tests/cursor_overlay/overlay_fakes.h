#pragma once
// Small stand-ins for the facilities window 1 is handed: input hook and pointer (the messenger
// is the shared FakeMessenger).

#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fake_messenger.h"
#include "platform/input_hook.h"
#include "platform/pointer.h"

// A hook whose events the test pushes in.
class FakeInputHook final : public InputHook {
 public:
  bool initialize() override {
    ++initializeCalls;
    return initializeResult;
  }
  void addKeyListener(std::function<void(const KeyEvent&)>) override {}
  void addMouseListener(std::function<void(const MouseEvent&)> l) override { mouseListeners.push_back(std::move(l)); }
  void push(const MouseEvent& e) {
    for (auto& l : mouseListeners) l(e);
  }

  bool initializeResult = true;
  int initializeCalls = 0;
  std::vector<std::function<void(const MouseEvent&)>> mouseListeners;
};

// A pointer that is where the test puts it; it reports motion only when told to.
class FakePointer final : public PointerSource {
 public:
  std::optional<QPoint> position() override {
    ++queries;
    return at;
  }
  bool watchMotion(std::function<void()> m) override {
    moved = std::move(m);
    return reportsMotion;
  }
  bool motionPending() override { return std::exchange(pending, false); }

  std::optional<QPoint> at = QPoint(0, 0);
  int queries = 0;
  bool reportsMotion = false;
  bool pending = false;
  std::function<void()> moved;
};

// Collects what is written to std::cout while it lives.
class CoutCapture {
 public:
  CoutCapture() : old_(std::cout.rdbuf(buffer_.rdbuf())) {}
  ~CoutCapture() { std::cout.rdbuf(old_); }
  CoutCapture(const CoutCapture&) = delete;
  CoutCapture& operator=(const CoutCapture&) = delete;
  std::string text() const { return buffer_.str(); }

 private:
  std::ostringstream buffer_;
  std::streambuf* old_;
};
