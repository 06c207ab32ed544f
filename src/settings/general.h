#pragma once
// The General page: the main switches (keystrokes, cursor, typing sounds with their volume), the
// two hot-key check boxes, hiding keys typed into password fields, start at login, the window's theme, Restore Defaults and Check for
// Updates. Each control writes one key through the store; the page shows cacheState (the hot-key
// boxes read their keys from the store, absent = ticked) and refreshes whenever it changes.

#include "cache.h"
#include "core/observable.h"
#include "platform/launch_at_login.h"
#include "settings/settings_access.h"
#include "theme.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

class AccentCheckBox;
class CompactSlider;
class ModalDialog;
class SettingTile;
class ToggleSwitch;

struct GeneralDeps {
  SettingsAccess& store;
  Observable<CacheState>& cacheState;
  Observable<ATheme>& themeSignal;
  LaunchAtLogin& launchAtLogin;
  std::function<void()> exitApp;          // sends "exit_app" to windows 0, 1 and 2
  std::function<void()> checkForUpdates;  // opens the update dialog; empty: the tile does nothing
};

class GeneralSection : public QWidget {
  Q_OBJECT
 public:
  explicit GeneralSection(GeneralDeps deps, QWidget* parent = nullptr);

  // Shows the current settings in every control.
  void refresh();
  // "Change the theme to light theme." while the window is dark, "... dark theme." while light.
  static QString themeSubtitle(bool dark);

 private:
  ToggleSwitch* addSwitch(SettingTile* tile, SettingKey<bool> key);
  AccentCheckBox* addShortcutRow(SettingTile* tile, SettingKey<bool> key, QStringList keys);
  // Writes a switch or check box, then what that key needs after the write, then refreshes.
  QCoro::Task<> write(SettingKey<bool> key, bool value);
  QCoro::Task<> restoreDefaults(QPointer<ModalDialog> dialog);
  void openRestoreDialog();

  GeneralDeps deps_;
  ToggleSwitch* keystroke_;
  ToggleSwitch* cursor_;
  ToggleSwitch* sounds_;
  ToggleSwitch* privacy_;
  ToggleSwitch* startup_;
  ToggleSwitch* theme_;
  AccentCheckBox* keystrokeShortcut_;
  AccentCheckBox* cursorShortcut_;
  CompactSlider* volume_;
  SettingTile* themeTile_;
};
