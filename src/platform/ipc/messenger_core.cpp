#include "platform/ipc/messenger_core.h"

void MessengerCore::setMethodHandler(MessageHandler handler) {
  handler_ = std::move(handler);
  if (!handler_) return;
  onHandlerInstalled();
  while (handler_ && !held_.empty()) {
    IncomingCall call = std::move(held_.front());
    held_.pop_front();
    run(std::move(call));
  }
}

void MessengerCore::deliver(IncomingCall call) {
  if (!handler_) {
    held_.push_back(std::move(call));
    return;
  }
  run(std::move(call));
}

QCoro::Task<> MessengerCore::run(IncomingCall call) {
  MessageHandler handler = handler_;  // the handler may be replaced while this call runs
  bool ok = true;
  std::string error;
  try {
    co_await handler(call.method, call.arguments, call.from);
  } catch (const std::exception& e) {
    ok = false;
    error = e.what();
  } catch (...) {
    ok = false;
    error = "the handler failed";
  }
  if (call.reply) call.reply(ok, error);
}

std::pair<qint64, std::shared_ptr<Completion>> MessengerCore::newPendingCall(int target) {
  auto completion = std::make_shared<Completion>();
  const qint64 id = ++lastCallId_;
  pending_.emplace(id, Pending{target, completion});
  return {id, completion};
}

void MessengerCore::completePendingCall(qint64 id, bool ok, const std::string& error) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  auto completion = it->second.completion;
  pending_.erase(it);
  if (ok)
    completion->succeed();
  else
    completion->fail(error);
}

void MessengerCore::failPendingCalls(int target, const std::string& error) {
  std::vector<qint64> ids;
  for (const auto& [id, p] : pending_)
    if (target == -1 || p.target == target) ids.push_back(id);
  for (qint64 id : ids) completePendingCall(id, false, error);
}
