#pragma once
// The last line of defence: an exception that reaches the top of an event handler, a thread or
// a callback becomes one console line, and the program carries on.

#include <utility>

// Prints "<where>: <what the exception says>" for the exception being handled; call it only
// inside a catch block.
void reportUncaught(const char* where) noexcept;

// Runs `work`; whatever it throws is reported and goes no further.
template <typename Work>
void runGuarded(const char* where, Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
  } catch (...) {
    reportUncaught(where);
  }
}
