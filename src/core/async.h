#pragma once
// Helpers for awaited steps and fire-and-forget starts.

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>

#include <exception>
#include <string>

#include "core/log.h"

namespace detail {
inline QCoro::Task<> reportFailure(QCoro::Task<> task, std::string what) {
  try {
    co_await std::move(task);
  } catch (const std::exception& e) {
    logLine(what + ": " + e.what());
  } catch (...) {
    logLine(what + ": an unknown failure");
  }
}
}  // namespace detail

// Starts `task` without waiting for it; a failure ends up as one console line.
inline void fireAndForget(QCoro::Task<> task, std::string what) {
  detail::reportFailure(std::move(task), std::move(what));
}

// A one-time result that a coroutine can await until someone else completes it.
class Completion : public QObject {
  Q_OBJECT
 public:
  void succeed() { finish(false, {}); }
  void fail(std::string error) { finish(true, std::move(error)); }
  bool isDone() const { return done_; }

  // Completes when succeed() or fail() was called; throws ErrorType with the failure text.
  template <typename ErrorType>
  QCoro::Task<> wait() {
    if (!done_) co_await qCoro(this, &Completion::finished);
    if (failed_) throw ErrorType(error_);
  }

 signals:
  void finished();

 private:
  void finish(bool failed, std::string error) {
    if (done_) return;
    done_ = true;
    failed_ = failed;
    error_ = std::move(error);
    emit finished();
  }
  bool done_ = false;
  bool failed_ = false;
  std::string error_;
};
