#pragma once
// Runs an awaited step to its end on the event loop, the way a window would.

#include <QCoro/QCoroTask>
#include <QTest>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

struct TaskOutcome {
  bool finished = false;
  std::optional<std::string> error;  // the failure's text, when it failed
  std::exception_ptr exception;      // the failure itself, for callers that rethrow it
};

// Waits up to `timeoutMs` for `task`; the outcome tells whether it finished and how.
inline TaskOutcome runTask(QCoro::Task<> task, int timeoutMs = 10000) {
  auto outcome = std::make_shared<TaskOutcome>();
  [](QCoro::Task<> t, std::shared_ptr<TaskOutcome> out) -> QCoro::Task<> {
    try {
      co_await std::move(t);
    } catch (const std::exception& e) {
      out->error = e.what();
      out->exception = std::current_exception();
    }
    out->finished = true;
  }(std::move(task), outcome);
  if (!QTest::qWaitFor([&] { return outcome->finished; }, timeoutMs)) outcome->error = "did not finish in time";
  return *outcome;
}

// Like runTask, but returns the task's result and throws what the task threw (the same exception,
// so a test can check its type).
template <typename T>
T runTaskFor(QCoro::Task<T> task, int timeoutMs = 10000) {
  if constexpr (std::is_void_v<T>) {
    const TaskOutcome outcome = runTask(std::move(task), timeoutMs);
    if (outcome.exception) std::rethrow_exception(outcome.exception);
    if (outcome.error) throw std::runtime_error(*outcome.error);
  } else {
    auto result = std::make_shared<std::optional<T>>();
    const TaskOutcome outcome = runTask([](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> r) -> QCoro::Task<> {
      *r = co_await std::move(t);
    }(std::move(task), result), timeoutMs);
    if (outcome.exception) std::rethrow_exception(outcome.exception);
    if (outcome.error) throw std::runtime_error(*outcome.error);
    return std::move(**result);
  }
}
