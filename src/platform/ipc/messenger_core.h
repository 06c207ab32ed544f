#pragma once
// What both ends of the multi-window host share: the window's one handler, messages held until
// it is installed, and outgoing calls waiting for their reply.

#include "core/async.h"
#include "platform/multi_window.h"

#include <QPointer>

#include <deque>
#include <map>
#include <memory>

class MessengerCore : public WindowMessenger {
 public:
  void setMethodHandler(MessageHandler handler) override;

 protected:
  using ReplyFn = std::function<void(bool ok, const std::string& error)>;
  struct IncomingCall {
    std::string method;
    Json arguments;
    int from;
    ReplyFn reply;
  };

  // Runs a call through the handler now, or holds it until a handler is installed.
  void deliver(IncomingCall call);
  virtual void onHandlerInstalled() {}

  // Outgoing calls to `target`: a fresh id and a completion that the reply finishes.
  std::pair<qint64, std::shared_ptr<Completion>> newPendingCall(int target);
  void completePendingCall(qint64 id, bool ok, const std::string& error);
  // Fails the calls waiting on `target` (every call when target is -1).
  void failPendingCalls(int target, const std::string& error);

 private:
  QCoro::Task<> run(IncomingCall call);

  MessageHandler handler_;
  std::deque<IncomingCall> held_;
  struct Pending {
    int target;
    std::shared_ptr<Completion> completion;
  };
  std::map<qint64, Pending> pending_;
  qint64 lastCallId_ = 0;
};
