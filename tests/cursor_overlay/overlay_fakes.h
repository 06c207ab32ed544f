#pragma once
// Small stand-ins for the facilities window 1 is handed: messenger, input hook and pointer.

#include "platform/input_hook.h"
#include "platform/multi_window.h"
#include "platform/pointer.h"

#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Records every send; can be told to fail them. Delivers messages to the installed handler.
class FakeMessenger final : public WindowMessenger {
 public:
  struct Sent {
    int target;
    std::string method;
    Json arguments;
  };

  int windowId() const override { return mouseOverlayWindowId; }
  void setMethodHandler(MessageHandler h) override { handler = std::move(h); }
  QCoro::Task<> invokeMethod(int target, std::string method, Json arguments) override {
    sent.push_back({target, method, arguments});
    if (failSends) throw MessageError("no handler in window " + std::to_string(target));
    co_return;
  }
  QCoro::Task<std::vector<int>> getAllSubWindowIds() override { co_return std::vector<int>{1, 2}; }
  void exitApplication() override { ++exitCalls; }

  // Runs the installed handler to completion.
  void deliver(const std::string& method, Json arguments = nullptr) {
    if (!handler) throw std::logic_error("no handler installed");
    auto task = handler(method, std::move(arguments), settingsWindowId);
    if (!task.isReady()) throw std::logic_error("handler did not finish at once");
  }
  int countSent(const std::string& method) const {
    int n = 0;
    for (const auto& s : sent) n += s.method == method;
    return n;
  }

  MessageHandler handler;
  std::vector<Sent> sent;
  bool failSends = false;
  int exitCalls = 0;
};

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
