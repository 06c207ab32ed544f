#pragma once
// Window 0's facilities, all fakes, for a settings window started in a test.

#include "app/settings_app.h"
#include "fake_display_service.h"
#include "fake_launch_at_login.h"
#include "fake_messenger.h"
#include "fake_system_tray.h"
#include "fake_timer_source.h"
#include "fake_url_opener.h"

struct WindowZeroFakes {
  FakeMessenger messenger;
  WindowController controller{0};
  Observable<CacheState> cacheState{CacheState()};
  FakeLaunchAtLogin login;
  Observable<ATheme> themeSignal{ATheme::light()};
  FakeSystemTray tray;
  FakeUrlOpener urls;
  FakeTimerSource timers;
  FakeDisplayService displays;

  WindowZeroFakes() { messenger.subWindowIds = {1, 2}; }
  SettingsApp::Deps deps(const QString& dataDirectory, ReleaseRepository releases = ReleaseRepository::fromBuild()) {
    return {messenger,
            controller,
            cacheState,
            login,
            themeSignal,
            tray,
            urls,
            timers,
            displays,
            "/opt/tappora/tappora",
            TAPPORA_TEST_APP_DIR,
            dataDirectory,
            std::move(releases)};
  }
};
