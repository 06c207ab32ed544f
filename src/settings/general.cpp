#include "settings/general.h"

#include "core/async.h"
#include "core/log.h"
#include "settings/volume_slider.h"
#include "settings/widgets/accent_check_box.h"
#include "settings/widgets/compact_slider.h"
#include "settings/widgets/divider.h"
#include "settings/widgets/key_chips.h"
#include "settings/widgets/modal_dialog.h"
#include "settings/widgets/setting_tile.h"
#include "settings/widgets/toggle_switch.h"

#include <QBoxLayout>
#include <QLabel>

#include <algorithm>

namespace {

bool storedFlag(const SettingsAccess& store, SettingKey<bool> key) {
  const auto value = store.get(key);
  return !value || !value->is_boolean() || value->get<bool>();
}

// The Theme tile's own colours: a black track, white when on; the thumb white for the light
// theme and black for the dark one.
const ToggleSwitch::Colors themeSwitchColors{Qt::white, Qt::black, Qt::black, Qt::white};

}  // namespace

QString GeneralSection::themeSubtitle(bool dark) {
  return QStringLiteral("Change the theme to %1 theme.").arg(dark ? QStringLiteral("light") : QStringLiteral("dark"));
}

GeneralSection::GeneralSection(GeneralDeps deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("GeneralSection"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 24);
  layout->setSpacing(12);
  auto* heading = makeLabel(QStringLiteral("General"), 24, QFont::Bold);
  heading->setContentsMargins(0, 0, 0, 4);
  layout->addWidget(heading);

  auto* keystroke = new SettingTile("keyboard", QStringLiteral("Keystroke"), QStringLiteral("Highlight the keystrokes"));
  keystroke_ = addSwitch(keystroke, settingKey::show_keystrokes);
  keystrokeShortcut_ = addShortcutRow(keystroke, settingKey::show_keystrokes_shortcut, {"Ctrl", "Alt", "SHIFT", "K"});
  layout->addWidget(keystroke);

  auto* cursor = new SettingTile("mouse", QStringLiteral("Cursor"), QStringLiteral("Highlight the cursor"));
  cursor_ = addSwitch(cursor, settingKey::show_cursor);
  cursorShortcut_ = addShortcutRow(cursor, settingKey::show_cursor_shortcut, {"Ctrl", "Alt", "SHIFT", "N"});
  layout->addWidget(cursor);

  auto* sounds =
      new SettingTile("music_note", QStringLiteral("Keystroke sounds"), QStringLiteral("Enable keystroke sounds."));
  sounds_ = addSwitch(sounds, settingKey::enable_sounds);
  auto* volumeRow = new TileRow(QStringLiteral("Volume "), "volume_up");
  volume_ = makeVolumeSlider(deps_.store, this);
  volumeRow->addTrailing(volume_);
  sounds->addRow(volumeRow);
  layout->addWidget(sounds);

  // Browsers and Qt programs report their password fields only when accessibility was on as they
  // started: the ones already open need a restart once.
  auto* privacy = new SettingTile("lock", QStringLiteral("Privacy"),
                                  QStringLiteral("Hide keys typed into password fields and on the lock screen. "
                                                 "Restart browsers that were open before this was on."));
  privacy_ = addSwitch(privacy, settingKey::hide_in_password_fields);
  layout->addWidget(privacy);

  auto* startup = new SettingTile("rocket_launch", QStringLiteral("Startup"), QStringLiteral("Launch the app at startup."));
  startup_ = addSwitch(startup, settingKey::launch_at_startup);
  layout->addWidget(startup);

  themeTile_ = new SettingTile("dark_mode", QStringLiteral("Theme"), themeSubtitle(deps_.themeSignal.value().isDark()));
  theme_ = addSwitch(themeTile_, settingKey::setting_ui_theme);
  theme_->setColors(themeSwitchColors);
  layout->addWidget(themeTile_);

  layout->addSpacing(2);
  layout->addWidget(new Divider);
  layout->addSpacing(2);

  auto* restore = new SettingTile("restart_alt", QStringLiteral("Restore Defaults"),
                                  QStringLiteral("Restore the settings to their default values."));
  restore->setObjectName(QStringLiteral("restore_defaults"));
  restore->setAction(true);
  connect(restore, &SettingTile::clicked, this, &GeneralSection::openRestoreDialog);
  layout->addWidget(restore);

  auto* updates = new SettingTile("system_update", QStringLiteral("Check for Updates"),
                                  QStringLiteral("Check for the latest version of the app."));
  updates->setObjectName(QStringLiteral("check_for_updates"));
  updates->setAction(true);
  connect(updates, &SettingTile::clicked, this, [this] {
    if (deps_.checkForUpdates) deps_.checkForUpdates();
  });
  layout->addWidget(updates);
  layout->addStretch(1);

  deps_.cacheState.watch(this, [this] { refresh(); });
  deps_.themeSignal.watch(this, [this] { refresh(); });
  refresh();
}

ToggleSwitch* GeneralSection::addSwitch(SettingTile* tile, SettingKey<bool> key) {
  auto* toggle = new ToggleSwitch;
  toggle->setObjectName(QString::fromLatin1(key.name));
  tile->setTrailing(toggle);
  connect(toggle, &ToggleSwitch::clicked, this, [this, key](bool on) {
    fireAndForget(write(key, on), std::string("Writing ") + key.name + " failed");
  });
  return toggle;
}

AccentCheckBox* GeneralSection::addShortcutRow(SettingTile* tile, SettingKey<bool> key, QStringList keys) {
  auto* row = new TileRow(QStringLiteral("Enable shortcut"));
  auto* box = new AccentCheckBox;
  box->setObjectName(QString::fromLatin1(key.name));
  auto* chips = new KeyChips(std::move(keys));
  box->setAccessibleDescription(chips->text());
  row->setLeading(box);
  row->addTrailing(chips);
  tile->addRow(row);
  connect(box, &AccentCheckBox::clicked, this, [this, key](bool on) {
    fireAndForget(write(key, on), std::string("Writing ") + key.name + " failed");
  });
  return box;
}

void GeneralSection::refresh() {
  const CacheState& s = deps_.cacheState.value();
  keystroke_->setChecked(s.show_keystrokes);
  cursor_->setChecked(s.show_cursor);
  sounds_->setChecked(s.enable_sounds);
  privacy_->setChecked(s.hide_in_password_fields);
  startup_->setChecked(s.launch_at_startup);
  theme_->setChecked(s.setting_ui_theme);
  keystrokeShortcut_->setChecked(storedFlag(deps_.store, settingKey::show_keystrokes_shortcut));
  cursorShortcut_->setChecked(storedFlag(deps_.store, settingKey::show_cursor_shortcut));
  volume_->setValue(std::clamp(s.sound_volume, 0.0, 10.0));
  themeTile_->setSubtitle(themeSubtitle(deps_.themeSignal.value().isDark()));
}

QCoro::Task<> GeneralSection::write(SettingKey<bool> key, bool value) {
  QPointer<GeneralSection> self(this);
  co_await deps_.store.put(key, value);
  if (!self) co_return;
  if (key == settingKey::launch_at_startup) {
    LaunchAtLogin& login = deps_.launchAtLogin;
    if (!(value ? login.enable() : login.disable())) {
      // Keep the stored state true to the system rather than to the switch.
      const bool actual = login.isEnabled();
      logLine(std::string("Launch at login could not be ") + (value ? "enabled" : "disabled") + "; it stays " +
              (actual ? "on" : "off"));
      co_await deps_.store.put(settingKey::launch_at_startup, actual);
      if (!self) co_return;
    }
  } else if (key == settingKey::setting_ui_theme) {
    deps_.themeSignal.set(ATheme::forDarkSetting(deps_.cacheState.value().setting_ui_theme), true);
  }
  refresh();
}

void GeneralSection::openRestoreDialog() {
  auto* dialog = new ModalDialog(this);
  dialog->setObjectName(QStringLiteral("restoreDefaultsDialog"));
  dialog->setTitle(QStringLiteral("Restore Defaults"));
  dialog->setText(
      QStringLiteral("Once you click Yes, you cannot go back to the previous settings.\n Are you sure you want to continue?"));
  auto* cancel = dialog->addButton(QStringLiteral("Cancel"), false);
  auto* yes = dialog->addButton(QStringLiteral("Yes"), true);
  connect(cancel, &DialogButton::clicked, dialog, &ModalDialog::close);
  connect(yes, &DialogButton::clicked, dialog, [this, dialog] {
    for (DialogButton* b : dialog->buttons()) b->setEnabled(false);  // one run, however often it is pressed
    fireAndForget(restoreDefaults(dialog), "Restoring the defaults failed");
  });
  dialog->open();
}

QCoro::Task<> GeneralSection::restoreDefaults(QPointer<ModalDialog> dialog) {
  QPointer<GeneralSection> self(this);
  SettingsAccess& store = deps_.store;
  const auto exitApp = deps_.exitApp;
  // Every setting, in field order, each removal awaited.
#define TAPPORA_REMOVE_SETTING(type, name, initial) co_await store.remove(settingKey::name);
  TAPPORA_SETTINGS(TAPPORA_REMOVE_SETTING)
#undef TAPPORA_REMOVE_SETTING
  store.update();
  if (self) refresh();
  if (dialog) dialog->close();
  if (exitApp) exitApp();
}
