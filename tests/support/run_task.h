#pragma once
// Runs an awaited step to its end on the event loop, the way a window would.

#include <QCoro/QCoroTask>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

struct TaskOutcome {
  bool finished = false;
  std::optional<std::string> error;  // the failure's text, when it failed
};

// Waits up to `timeoutMs` for `task`; the outcome tells whether it finished and how.
inline TaskOutcome runTask(QCoro::Task<> task, int timeoutMs = 10000) {
  auto outcome = std::make_shared<TaskOutcome>();
  [](QCoro::Task<> t, std::shared_ptr<TaskOutcome> out) -> QCoro::Task<> {
    try {
      co_await std::move(t);
    } catch (const std::exception& e) {
      out->error = e.what();
    }
    out->finished = true;
  }(std::move(task), outcome);
  if (!QTest::qWaitFor([&] { return outcome->finished; }, timeoutMs)) outcome->error = "did not finish in time";
  return *outcome;
}

// Like runTask for a task with a result; throws what the task threw.
template <typename T>
T runTaskFor(QCoro::Task<T> task, int timeoutMs = 10000) {
  auto result = std::make_shared<std::optional<T>>();
  auto outcome = runTask([](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> r) -> QCoro::Task<> {
    *r = co_await std::move(t);
  }(std::move(task), result), timeoutMs);
  if (outcome.error) throw std::runtime_error(*outcome.error);
  if (!*result) throw std::runtime_error("the task did not finish in time");
  return std::move(**result);
}
