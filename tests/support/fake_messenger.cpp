#include "fake_messenger.h"

QCoro::Task<> FakeMessenger::invokeMethod(int targetWindowId, std::string method, Json arguments) {
  invocations.push_back({targetWindowId, method, std::move(arguments)});
  if (failing_ && (failingMethods_.empty() || failingMethods_.contains(method)))
    throw MessageError("send of " + method + " failed");
  co_return;
}

QCoro::Task<std::vector<int>> FakeMessenger::getAllSubWindowIds() { co_return subWindowIds; }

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
