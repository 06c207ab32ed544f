#include "fake_messenger.h"

QCoro::Task<> FakeMessenger::invokeMethod(int targetWindowId, std::string method, Json arguments) {
  invocations.push_back({targetWindowId, method, std::move(arguments)});
  if (failingTargets.contains(targetWindowId))
    throw MessageError("window " + std::to_string(targetWindowId) + " is gone");
  if (failing_ && (failingMethods_.empty() || failingMethods_.contains(method)))
    throw MessageError("send of " + method + " failed");
  co_return;
}

QCoro::Task<std::vector<int>> FakeMessenger::getAllSubWindowIds() {
  std::vector<int> ids = subWindowIds;  // GCC 12 would move from a member named in co_return
  co_return ids;
}

int FakeMessenger::count(const std::string& method) const {
  int n = 0;
  for (const auto& i : invocations) n += i.method == method;
  return n;
}

std::vector<std::string> FakeMessenger::methods() const {
  std::vector<std::string> names;
  for (const auto& i : invocations) names.push_back(i.method);
  return names;
}

bool FakeMessenger::deliver(const std::string& method, Json arguments, int fromWindowId) {
  if (!handler_) return false;
  handler_(method, std::move(arguments), fromWindowId);
  return true;
}
