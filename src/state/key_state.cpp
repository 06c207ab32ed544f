#include "state/key_state.h"

#include "core/modifier_keys.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

std::string formatPressTime(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto micros = floor<microseconds>(time);
  const auto secs = floor<seconds>(micros);
  const auto fraction = (micros - secs).count();  // 0 ... 999999
  const std::time_t t = system_clock::to_time_t(secs);
  std::tm local{};
  localtime_r(&t, &local);
  char text[40];
  int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                        local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(fraction / 1000));
  if (fraction % 1000 != 0)
    n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "%03d", static_cast<int>(fraction % 1000));
  return std::string(text, static_cast<std::size_t>(n));
}

namespace {

void release(KeyState& state, Key key) {
  state.keySignal.mutableValue().remove(key);
  state.keySignal.setForce();
  state.keyTimers.erase(key);
}

void cancel(TimerHandlePtr& timer) {
  if (timer) timer->cancel();
  timer.reset();
}

// A key event while typing is private: nothing of the key is kept beyond its being held.
void privateKeyEvent(KeyState& state, const KeyListenerContext& context, const KeyEvent& event) {
  if (event.type == KeyEvent::Type::up) {
    state.privateHeldKeys.erase(event.key);
    if (state.privateHeldKeys.empty() && state.lockSignal.value()) {
      cancel(state.lockTimer);
      state.lockTimer = context.timers.singleShot(releaseDelay, [&state] {
        state.lockTimer.reset();
        state.lockSignal.set(std::nullopt);
      });
    }
    return;
  }
  // The shortcuts keep working; they see the held keys as they were before this press.
  if (const auto hotkey = handleHotkey(event.key, state, context.cacheState.value()); hotkey && context.onHotkey)
    context.onHotkey(*hotkey);
  // Every private key sounds the same: its own sound would tell which key it was.
  if (context.cacheState.value().enable_sounds && context.playSound) context.playSound(privateKeySound);
  state.privateHeldKeys.insert(event.key);
  cancel(state.lockTimer);
  if (!state.lockSignal.value()) state.lockSignal.set(formatPressTime(context.timers.now()));
}

// The press of `event`'s key as the band sees it, from the keys held down before it: whether a
// shortcut modifier is held, and the count of the latest key released and pressed again with the
// same modifiers while it is still on show.
KeyPress pressOf(const KeyMap& map, const KeyState& state, const KeyEvent& event, bool released) {
  KeyPress press;
  press.altGraph = event.altGraph;
  for (const auto& [k, time] : map.entries()) {
    if (state.keyTimers.contains(k)) continue;  // released: no longer held
    const auto at = std::ranges::find(modifierKeys, k);
    if (at == modifierKeys.end()) continue;
    press.modifiers |= static_cast<std::uint16_t>(1u << (at - modifierKeys.begin()));
    if (std::ranges::find(shiftKeys, k.code) == shiftKeys.end() && !map.pressOf(k).altGraph)
      press.withShortcutModifier = true;
  }
  if (isModifierKey(event.key)) return press;
  const KeyPress before = map.pressOf(event.key);
  // Pressed again: released and still on show. A key held down that repeats is the same press.
  if (state.latestKey == event.key && map.contains(event.key) && before.modifiers == press.modifiers)
    press.repeat = released ? before.repeat + 1 : before.repeat;
  return press;
}

}  // namespace

void setTypingPrivate(KeyState& state, bool typingPrivate) {
  if (typingPrivate == state.typingPrivate) return;
  state.typingPrivate = typingPrivate;
  if (typingPrivate) {
    KeyMap& map = state.keySignal.mutableValue();
    for (const auto& [key, time] : map.entries())
      if (!state.keyTimers.contains(key)) state.privateHeldKeys.insert(key);
    for (auto& [key, timer] : state.keyTimers) cancel(timer);
    state.keyTimers.clear();
    if (!map.empty()) {
      map = KeyMap();
      state.keySignal.setForce();
    }
  } else {
    state.privateHeldKeys.clear();
    cancel(state.lockTimer);
    state.lockSignal.set(std::nullopt);
  }
}

void keyListener(KeyState& state, const KeyListenerContext& context, const KeyEvent& event) {
  const Key key = event.key;
  if (context.startPlacement) context.startPlacement();
  if (state.typingPrivate) {
    privateKeyEvent(state, context, event);
    return;
  }

  if (event.type == KeyEvent::Type::up) {
    // A key released twice without a press in between keeps only its newest timer: an older one
    // left running would take the key off the band while it is pressed and held again.
    if (auto it = state.keyTimers.find(key); it != state.keyTimers.end() && it->second) it->second->cancel();
    state.keyTimers[key] = context.timers.singleShot(releaseDelay, [&state, key] { release(state, key); });
    return;
  }

  // The shortcut check sees the state as it was before this press. A mouse button sounds like no key
  // and completes no shortcut.
  const bool click = isMouseButtonKey(key.code);
  if (const auto hotkey = click ? std::nullopt : handleHotkey(key, state, context.cacheState.value());
      hotkey && context.onHotkey)
    context.onHotkey(*hotkey);

  if (!click && context.cacheState.value().enable_sounds && context.playSound) context.playSound(key);

  const bool released = state.keyTimers.contains(key);
  if (auto it = state.keyTimers.find(key); it != state.keyTimers.end()) {
    if (it->second) it->second->cancel();
    state.keyTimers.erase(it);
  }

  KeyMap& map = state.keySignal.mutableValue();
  const KeyPress press = pressOf(map, state, event, released);
  if (isModifierKey(key)) {
    // Modifiers still fading out would read as part of the new combination: drop them now.
    // Their timers stay pending and find nothing left to remove.
    map.removeIf([&state](Key k) { return isFadingModifierKey(k) && state.keyTimers.contains(k); });
  }
  map.put(key, formatPressTime(context.timers.now()), press);
  if (!isModifierKey(key)) state.latestKey = key;
  state.keySignal.setForce();
}
