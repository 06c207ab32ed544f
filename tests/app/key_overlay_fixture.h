#pragma once
// Window 2's role built from fakes, on one 1920 × 1080 display, for tests that push hook events and
// messages into it and read what the band shows.

#include "app/key_overlay_app.h"
#include "fake_display_service.h"
#include "fake_input_hook.h"
#include "fake_messenger.h"
#include "fake_privacy_monitor.h"
#include "fake_sound_handler.h"
#include "fake_timer_source.h"
#include "key_overlay/key_overlay_window.h"

#include <vector>

struct KeyOverlayFixture {
  FakeMessenger messenger{keyOverlayWindowId};
  WindowController controller{keyOverlayWindowId};
  FakeInputHook hook;
  FakeTimerSource timers;
  FakeSoundHandler sounds;
  Observable<CacheState> cacheState{CacheState()};
  FakeDisplayService displays;
  FakePrivacyMonitor privacy;
  KeyOverlayRole role{{messenger, controller, hook, timers, sounds, cacheState, displays, privacy}};

  KeyOverlayFixture() {
    displays.displays = {DisplayRecord{"1", "one", QSizeF(1920, 1080), QPointF(0, 0), QSizeF(1920, 1080), 1.0}};
  }
  // Changes one setting, as a settings document would.
  template <typename Change>
  void changeSettings(Change change) {
    CacheState s = cacheState.value();
    change(s);
    cacheState.set(s, true);
  }
  std::vector<Key> shownKeycaps() {
    std::vector<Key> out;
    for (const auto& k : role.window()->panel().keycaps()) out.push_back(k->logicalKey());
    return out;
  }
};
