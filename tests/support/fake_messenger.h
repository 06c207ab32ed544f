#pragma once
// A window messenger that records what is sent instead of reaching other windows.

#include "platform/multi_window.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

class FakeMessenger final : public WindowMessenger {
 public:
  struct Invocation {
    int target;
    std::string method;
    Json arguments;
  };

  explicit FakeMessenger(int windowId = 0) : windowId_(windowId) {}

  int windowId() const override { return windowId_; }
  void setMethodHandler(MessageHandler handler) override { handler_ = std::move(handler); }
  // Records the send; throws MessageError instead when failing is switched on for its method.
  QCoro::Task<> invokeMethod(int targetWindowId, std::string method, Json arguments = nullptr) override;
  QCoro::Task<std::vector<int>> getAllSubWindowIds() override;
  void exitApplication() override { ++exitCount; }

  // Every send, failed ones included, in order.
  std::vector<Invocation> invocations;
  std::vector<int> subWindowIds{1, 2};
  int exitCount = 0;

  // Makes sends of these methods fail (all sends when `methods` is empty).
  void failSends(std::set<std::string> methods = {}) {
    failing_ = true;
    failingMethods_ = std::move(methods);
  }
  // Names of the methods sent, in order.
  std::vector<std::string> methods() const;
  // Runs the installed handler as if a message came from `fromWindowId`; false without a handler.
  bool deliver(const std::string& method, Json arguments = nullptr, int fromWindowId = 0);

 private:
  int windowId_;
  MessageHandler handler_;
  bool failing_ = false;
  std::set<std::string> failingMethods_;
};
