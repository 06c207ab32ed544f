// Built three ways: as it stands, where it must compile, and with PLANTED set to 1 (a misspelt
// setting key) or 2 (a value of the wrong type for its setting), where it must not.
#include "settings/settings_access.h"

#ifndef PLANTED
#define PLANTED 0
#endif

QCoro::Task<> writeTheCursorSwitch(SettingsAccess& store) {
#if PLANTED == 1
  co_await store.put(settingKey::show_curosr, true);
#elif PLANTED == 2
  co_await store.put(settingKey::show_cursor, 2.5);
#else
  co_await store.put(settingKey::show_cursor, true);
  co_await store.put(settingKey::sound_volume, 2.5);
  co_await store.put(settingKey::key_stroke_display_number, 2);
  co_await store.put(settingKey::cursor_theme, "Default");
#endif
}
