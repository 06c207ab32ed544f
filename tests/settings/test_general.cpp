// The General page against a fake store: each control writes its key, the page follows the store,
// the volume is rounded, the theme switch recolours the window, Restore Defaults runs in order, and
// a refused launch-at-login change leaves the stored state true to the system.

#include "fake_launch_at_login.h"
#include "fake_settings_store.h"
#include "page_host.h"
#include "settings/general.h"
#include "settings/volume_slider.h"
#include "settings/widgets/accent_check_box.h"
#include "settings/widgets/compact_slider.h"
#include "settings/widgets/modal_dialog.h"
#include "settings/widgets/setting_tile.h"
#include "settings/widgets/toggle_switch.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

struct GeneralFixture : PageHost<GeneralSection> {
  Observable<CacheState> cacheState{CacheState()};
  FakeSettingsStore store{cacheState};
  FakeLaunchAtLogin login;
  int updateChecks = 0;

  GeneralFixture() { build(); }
  ~GeneralFixture() { destroyPage(); }
  void build() {
    PageHost::build([this](QWidget* root) {
      return new GeneralSection({store, cacheState, themeSignal, login, [this] { store.log.push_back("exit_app"); },
                                 [this] { ++updateChecks; }},
                                root);
    });
  }
  // The store's operations that are writes or removals.
  std::vector<std::string> writes() const {
    std::vector<std::string> out;
    for (const auto& line : store.log)
      if (line.rfind("put ", 0) == 0 || line.rfind("remove ", 0) == 0) out.push_back(line);
    return out;
  }
  ModalDialog* dialog(const QString& name) const { return root.findChild<ModalDialog*>(name); }
};

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

bool isChecked(QWidget* w) {
  if (auto* s = qobject_cast<ToggleSwitch*>(w)) return s->isChecked();
  return qobject_cast<AccentCheckBox*>(w)->isChecked();
}

}  // namespace

class TestGeneral : public QObject {
  Q_OBJECT

 private slots:
  void controlTable_data() {
    QTest::addColumn<QString>("key");  // also the control's object name
    QTest::addColumn<QString>("name");  // its accessible name
    QTest::addColumn<bool>("shown");   // what it shows with an empty store
    QTest::newRow("Keystroke") << "show_keystrokes" << "Keystroke" << true;
    QTest::newRow("Keystroke shortcut") << "show_keystrokes_shortcut" << "Enable shortcut" << true;
    QTest::newRow("Cursor") << "show_cursor" << "Cursor" << true;
    QTest::newRow("Cursor shortcut") << "show_cursor_shortcut" << "Enable shortcut" << true;
    QTest::newRow("Keystroke sounds") << "enable_sounds" << "Keystroke sounds" << true;
    QTest::newRow("Privacy") << "hide_in_password_fields" << "Privacy" << true;
    QTest::newRow("Startup") << "launch_at_startup" << "Startup" << false;
    QTest::newRow("Theme") << "setting_ui_theme" << "Theme" << false;
  }
  void controlTable() {
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(bool, shown);
    GeneralFixture f;
    QWidget* control = f.control<QWidget>(key);
    QVERIFY(control);
    QCOMPARE(control->accessibleName(), name);
    QCOMPARE(isChecked(control), shown);
    QVERIFY(f.writes().empty());  // showing writes nothing

    click(control);
    const std::string k = key.toStdString();
    QTRY_COMPARE(f.writes().size(), std::size_t{1});
    QCOMPARE(f.writes()[0], "put " + k + " " + (shown ? "false" : "true"));
    QCOMPARE(isChecked(control), !shown);
    click(control);
    QTRY_COMPARE(f.writes().size(), std::size_t{2});
    QCOMPARE(f.writes()[1], "put " + k + " " + (shown ? "true" : "false"));
    QCOMPARE(isChecked(control), shown);
  }

  void pageFollowsTheStore() {
    GeneralFixture f;
    f.store.values = {{"show_keystrokes", false}, {"show_cursor_shortcut", false}, {"sound_volume", 14.0},
                      {"launch_at_startup", true}, {"hide_in_password_fields", false}};
    f.store.update();  // as a write elsewhere (a hot key) would
    QCOMPARE(f.control<ToggleSwitch>("show_keystrokes")->isChecked(), false);
    QCOMPARE(f.control<AccentCheckBox>("show_cursor_shortcut")->isChecked(), false);
    QCOMPARE(f.control<AccentCheckBox>("show_keystrokes_shortcut")->isChecked(), true);  // absent = ticked
    QCOMPARE(f.control<ToggleSwitch>("launch_at_startup")->isChecked(), true);
    QCOMPARE(f.control<ToggleSwitch>("hide_in_password_fields")->isChecked(), false);
    QCOMPARE(f.control<CompactSlider>("sound_volume")->value(), 10.0);  // held inside 0 to 10
    QVERIFY(f.writes().empty());
  }

  void shortcutBoxesReadTheStoreItself() {
    // A value of the wrong type under the key still shows ticked, as an absent one does.
    GeneralFixture f;
    f.store.values = {{"show_keystrokes_shortcut", "yes"}};
    f.build();
    QCOMPARE(f.control<AccentCheckBox>("show_keystrokes_shortcut")->isChecked(), true);
    f.store.values = {{"show_keystrokes_shortcut", false}};
    f.build();
    QCOMPARE(f.control<AccentCheckBox>("show_keystrokes_shortcut")->isChecked(), false);
  }

  void volumeIsRoundedToOneDecimal_data() {
    QTest::addColumn<double>("moved");
    QTest::addColumn<double>("stored");
    QTest::newRow("3.14") << 3.14 << 3.1;
    QTest::newRow("4.26") << 4.26 << 4.3;
    QTest::newRow("4.25, half away from zero") << 4.25 << 4.3;
    QTest::newRow("0.04") << 0.04 << 0.0;
    QTest::newRow("0.05") << 0.05 << 0.1;
    QTest::newRow("10 stays 10") << 10.0 << 10.0;
  }
  void volumeIsRoundedToOneDecimal() {
    QFETCH(double, moved);
    QFETCH(double, stored);
    GeneralFixture f;
    emit f.control<CompactSlider>("sound_volume")->valueChanged(moved);
    QTRY_COMPARE(f.store.writesOf("sound_volume").size(), std::size_t{1});
    const Json written = f.store.writesOf("sound_volume")[0];
    QVERIFY(written.is_number_float());  // a real, even for whole numbers
    QCOMPARE(written.get<double>(), stored);
  }

  void volumeIsWrittenAtEveryStepOfADrag() {
    GeneralFixture f;
    auto* slider = f.control<CompactSlider>("sound_volume");
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(qRound(slider->positionOf(2)), y));
    for (double v : {3.0, 5.0, 7.0}) {
      QMouseEvent move(QEvent::MouseMove, QPointF(slider->positionOf(v), y), slider->mapToGlobal(QPointF(0, y)),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(slider, &move);
    }
    // Four writes before the button is released, each rounded.
    QCOMPARE(f.store.writesOf("sound_volume").size(), std::size_t{4});
    for (const Json& v : f.store.writesOf("sound_volume"))
      QCOMPARE(v.get<double>(), roundVolume(v.get<double>()));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(qRound(slider->positionOf(7)), y));
    QVERIFY(std::abs(f.cacheState.value().sound_volume - 7.0) < 0.11);
  }

  void privacyTileTexts() {
    GeneralFixture f;
    auto* toggle = f.control<ToggleSwitch>("hide_in_password_fields");
    auto* tile = qobject_cast<SettingTile*>(toggle->parentWidget());
    QVERIFY(tile);
    QCOMPARE(tile->title(), QString("Privacy"));
    QCOMPARE(tile->subtitle(), QString("Hide keys typed into password fields and on the lock screen. "
                                       "Restart browsers that were open before this was on."));
    QCOMPARE(toggle->accessibleDescription(), tile->subtitle());
  }

  void themeSwitchRecoloursThePage() {
    GeneralFixture f;
    auto* tile = f.control<ToggleSwitch>("setting_ui_theme")->parentWidget();
    auto* themeTile = qobject_cast<SettingTile*>(tile);
    QVERIFY(themeTile);
    QCOMPARE(themeTile->subtitle(), QString("Change the theme to dark theme."));
    auto tilePixel = [&] {
      QImage image(themeTile->size(), QImage::Format_ARGB32);
      image.fill(Qt::magenta);
      themeTile->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
      return image.pixelColor(image.width() / 2, 4);
    };
    QCOMPARE(tilePixel(), ATheme::light().tileColor);

    click(f.control<ToggleSwitch>("setting_ui_theme"));
    QTRY_VERIFY(f.themeSignal.value().isDark());
    QCOMPARE(f.store.writesOf("setting_ui_theme"), std::vector<Json>{true});
    QCOMPARE(themeTile->subtitle(), QString("Change the theme to light theme."));
    QCOMPARE(f.control<ToggleSwitch>("setting_ui_theme")->accessibleDescription(), themeTile->subtitle());
    QCOMPARE(tilePixel(), ATheme::dark().tileColor);

    click(f.control<ToggleSwitch>("setting_ui_theme"));
    QTRY_VERIFY(!f.themeSignal.value().isDark());
    QCOMPARE(themeTile->subtitle(), QString("Change the theme to dark theme."));
  }

  void restoreDefaultsCancelChangesNothing() {
    GeneralFixture f;
    f.store.values = {{"show_cursor", false}};
    click(f.page->findChild<SettingTile*>("restore_defaults"));
    ModalDialog* dialog = f.dialog("restoreDefaultsDialog");
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->titleLabel()->text(), QString("Restore Defaults"));
    QCOMPARE(dialog->textLabel()->text(),
             QString("Once you click Yes, you cannot go back to the previous settings.\n Are you sure you want to continue?"));
    QCOMPARE(dialog->buttons().size(), 2);
    QCOMPARE(dialog->buttons()[0]->label(), QString("Cancel"));
    QVERIFY(!dialog->buttons()[0]->isOutlined());
    QCOMPARE(dialog->buttons()[1]->label(), QString("Yes"));
    QVERIFY(dialog->buttons()[1]->isOutlined());
    click(dialog->buttons()[0]);
    QTRY_VERIFY(!f.dialog("restoreDefaultsDialog"));
    QVERIFY(f.store.log.empty());
    QCOMPARE(f.store.values.size(), std::size_t{1});
  }

  void restoreDefaultsRemovesEveryKeyThenEnds() {
    GeneralFixture f;
    f.store.values = {{"show_cursor", false},
                      {"sound_volume", 3.5},
                      {"setting_ui_theme", true},
                      {"keystroke_filter", "shortcuts"},
                      {"show_mouse_clicks", true}};
    f.store.update();
    QVERIFY(f.cacheState.value().show_mouse_clicks);
    f.store.log.clear();
    click(f.page->findChild<SettingTile*>("restore_defaults"));
    ModalDialog* dialog = f.dialog("restoreDefaultsDialog");
    QVERIFY(dialog);
    click(dialog->buttons()[1]);
    QTRY_VERIFY(!f.store.log.empty() && f.store.log.back() == "exit_app");
    // The twenty-two removals (the nineteen first settings, the privacy switch, the keystroke filter
    // and the clicks switch) one after the other in field order, one re-read, then the end.
    QCOMPARE(std::size(cacheStateKeys), std::size_t{22});
    std::vector<std::string> expected;
    for (const char* key : cacheStateKeys) expected.push_back(std::string("remove ") + key);
    QCOMPARE(expected[20], std::string("remove keystroke_filter"));
    QCOMPARE(expected[21], std::string("remove show_mouse_clicks"));
    expected.push_back("update");
    expected.push_back("exit_app");
    QCOMPARE(f.store.log, expected);
    QVERIFY(f.store.values.empty());
    QCOMPARE(f.cacheState.value(), CacheState());
    QTRY_VERIFY(!f.dialog("restoreDefaultsDialog"));
    QCOMPARE(f.control<ToggleSwitch>("show_cursor")->isChecked(), true);
  }

  void refusedLaunchAtLoginKeepsTheSystemsState_data() {
    QTest::addColumn<bool>("enabledBefore");
    QTest::newRow("enabling refused") << false;
    QTest::newRow("disabling refused") << true;
  }
  void refusedLaunchAtLoginKeepsTheSystemsState() {
    QFETCH(bool, enabledBefore);
    GeneralFixture f;
    f.login.enabled = enabledBefore;
    f.store.values = {{"launch_at_startup", enabledBefore}};
    f.store.update();
    f.login.refuse = true;
    auto* startup = f.control<ToggleSwitch>("launch_at_startup");
    QCOMPARE(startup->isChecked(), enabledBefore);
    click(startup);
    QTRY_COMPARE(f.store.writesOf("launch_at_startup").size(), std::size_t{2});
    QCOMPARE(f.store.writesOf("launch_at_startup"), (std::vector<Json>{!enabledBefore, enabledBefore}));
    QCOMPARE(f.login.calls, 1);
    QCOMPARE(f.cacheState.value().launch_at_startup, enabledBefore);
    QCOMPARE(startup->isChecked(), enabledBefore);  // the switch goes back
  }

  void startupSwitchDrivesLaunchAtLogin() {
    GeneralFixture f;
    click(f.control<ToggleSwitch>("launch_at_startup"));
    QTRY_VERIFY(f.login.enabled);
    click(f.control<ToggleSwitch>("launch_at_startup"));
    QTRY_VERIFY(!f.login.enabled);
    QCOMPARE(f.store.writesOf("launch_at_startup"), (std::vector<Json>{true, false}));
  }

  void checkForUpdatesOpensTheUpdateDialog() {
    GeneralFixture f;
    auto* tile = f.page->findChild<SettingTile*>("check_for_updates");
    QVERIFY(tile && tile->isAction());
    click(tile);
    QCOMPARE(f.updateChecks, 1);
    QVERIFY(f.store.log.empty());
  }

  void keyboardReachesEveryControl() {
    GeneralFixture f;
    const QStringList expected = {"show_keystrokes",  "show_keystrokes_shortcut", "show_cursor",
                                  "show_cursor_shortcut", "enable_sounds", "sound_volume",
                                  "hide_in_password_fields", "launch_at_startup", "setting_ui_theme", "restore_defaults",
                                  "check_for_updates"};
    f.control<QWidget>("show_keystrokes")->setFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < 20 && reached.size() < expected.size(); ++i) {
      QWidget* focus = QApplication::focusWidget();
      QVERIFY(focus);
      if (!reached.contains(focus->objectName())) reached << focus->objectName();
      QVERIFY2(!focus->accessibleName().isEmpty(), qPrintable(focus->objectName()));
      QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(reached, expected);  // in reading order, top to bottom

    // Space flips the focused switch, arrows move the slider.
    auto* sounds = f.control<ToggleSwitch>("enable_sounds");
    sounds->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sounds, Qt::Key_Space);
    QTRY_COMPARE(f.store.writesOf("enable_sounds"), std::vector<Json>{false});
    auto* volume = f.control<CompactSlider>("sound_volume");
    volume->setFocus(Qt::TabFocusReason);
    QTest::keyClick(volume, Qt::Key_Left);
    QTRY_COMPARE(f.store.writesOf("sound_volume"), std::vector<Json>{0.5});
  }
};

QTEST_MAIN(TestGeneral)
#include "test_general.moc"
