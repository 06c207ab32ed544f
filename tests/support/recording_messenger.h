#pragma once
// A multi-window host stand-in that records every message sent and can be told to fail.

#include "platform/multi_window.h"

#include <set>
#include <string>
#include <vector>

class RecordingMessenger final : public WindowMessenger {
 public:
  struct Sent {
    int target;
    std::string method;
    Json arguments;
  };

  explicit RecordingMessenger(int id = 0) : id_(id) {}

  int windowId() const override { return id_; }
  void setMethodHandler(MessageHandler h) override { handler = std::move(h); }
  QCoro::Task<> invokeMethod(int target, std::string method, Json arguments = nullptr) override {
    sent.push_back({target, method, arguments});
    if (failingTargets.count(target)) throw MessageError("window " + std::to_string(target) + " is gone");
    co_return;
  }
  QCoro::Task<std::vector<int>> getAllSubWindowIds() override {
    std::vector<int> ids = subWindows;  // GCC 12 moves from a member named in co_return
    co_return ids;
  }
  void exitApplication() override { ++exitRequests; }

  int count(const std::string& method) const {
    int n = 0;
    for (const auto& s : sent) n += s.method == method;
    return n;
  }

  MessageHandler handler;
  std::vector<Sent> sent;
  std::vector<int> subWindows;
  std::set<int> failingTargets;
  int exitRequests = 0;

 private:
  int id_;
};
