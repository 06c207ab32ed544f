#pragma once
// A pointer source whose position the test sets.

#include <functional>
#include <optional>
#include <utility>

#include "platform/pointer.h"

// Where the test puts it; it reports motion only when told to.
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
  std::optional<long> processUnderPointer() override {
    ++ownerQueries;
    return owner;
  }

  std::optional<QPoint> at = QPoint(0, 0);
  int queries = 0;
  bool reportsMotion = false;
  bool pending = false;
  std::function<void()> moved;
  // The process whose window the pointer is over.
  std::optional<long> owner;
  int ownerQueries = 0;
};
