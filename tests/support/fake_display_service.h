#pragma once
// A display service whose displays a test sets by hand.

#include <optional>
#include <vector>

#include "platform/displays.h"

class FakeDisplayService final : public DisplayService {
 public:
  std::vector<DisplayRecord> displays;
  int primaryIndex = 0;
  // When set, the primary display, whether or not it is in the list.
  std::optional<DisplayRecord> primary;
  mutable int allQueries = 0;
  mutable int primaryQueries = 0;

  std::vector<DisplayRecord> getAllDisplays() const override {
    ++allQueries;
    return displays;
  }
  DisplayRecord getPrimaryDisplay() const override {
    ++primaryQueries;
    return primary ? *primary : displays.at(static_cast<std::size_t>(primaryIndex));
  }
  void change(std::vector<DisplayRecord> next) {
    displays = std::move(next);
    emit displaysChanged();
  }
};
