// Launch arguments, window 0's message handler, window 2's settings intake, launch at login.

#include "app/key_overlay_app.h"
#include "app/launch_arguments.h"
#include "app/settings_app.h"
#include "app/window_zero_start.h"
#include "core/async.h"
#include "platform/window_manager.h"
#include "settings/about.h"
#include "settings/check_update_dialog.h"
#include "settings/widgets/setting_tile.h"
#include "fake_messenger.h"
#include "fake_sound_handler.h"
#include "local_http_server.h"
#include "run_task.h"
#include "settings/widgets/notice_line.h"
#include "settings/widgets/toggle_switch.h"
#include "store_troubles.h"
#include "window_zero_fakes.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <QtTest>

namespace {

Json documentArgs(const CacheState& s) { return Json::array({s.toJson()}); }

// The switch of the page shown with this accessible name.
QWidget* control(SettingsApp& app, const QString& name) {
  for (ToggleSwitch* w : app.window()->pageHost()->currentPage()->findChildren<ToggleSwitch*>())
    if (w->accessibleName() == name) return w;
  return nullptr;
}

void click(QWidget* w) {
  QVERIFY(w);
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// The notice above the page card, when it is shown.
QString notice(SettingsApp& app) {
  const NoticeLine* line = app.window()->pageHost()->notice();
  return line->isVisibleTo(app.window()) ? line->accessibleName() : QString();
}

QByteArray contents(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestApp : public QObject {
  Q_OBJECT
 private slots:
  void launchArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("subWindow");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("role");
    const int settings = int(WindowRole::settings), mouse = int(WindowRole::mouseOverlay),
              keys = int(WindowRole::keyOverlay), none = int(WindowRole::none);
    QTest::newRow("no arguments: settings") << QStringList{} << true << false << 0 << settings;
    QTest::newRow("other first argument: settings") << QStringList{"--foo"} << true << false << 0 << settings;
    QTest::newRow("win1") << QStringList{"multi_window", "1", R"({"type":"win1"})"} << true << true << 1 << mouse;
    QTest::newRow("win2") << QStringList{"multi_window", "2", R"({"type":"win2"})"} << true << true << 2 << keys;
    QTest::newRow("empty text is an empty object") << QStringList{"multi_window", "2", ""} << true << true << 2 << none;
    QTest::newRow("no json at all") << QStringList{"multi_window", "3"} << true << true << 3 << none;
    QTest::newRow("other type starts nothing") << QStringList{"multi_window", "2", R"({"type":"win3"})"} << true << true << 2 << none;
    QTest::newRow("type not a text") << QStringList{"multi_window", "2", R"({"type":1})"} << true << true << 2 << none;
    QTest::newRow("id not decimal") << QStringList{"multi_window", "0x2", R"({"type":"win2"})"} << false << true << 0 << none;
    QTest::newRow("id negative") << QStringList{"multi_window", "-1", ""} << false << true << 0 << none;
    QTest::newRow("id missing") << QStringList{"multi_window"} << false << true << 0 << none;
    QTest::newRow("json not an object") << QStringList{"multi_window", "1", "[1]"} << false << true << 0 << none;
    QTest::newRow("json broken") << QStringList{"multi_window", "1", "{"} << false << true << 0 << none;
    QTest::newRow("json nested 100000 levels")
        << QStringList{"multi_window", "2", "{\"type\":\"win2\",\"x\":" + QString(100000, '[') + QString(100000, ']') + "}"}
        << false << true << 0 << none;
    QTest::newRow("json nested 64 levels")
        << QStringList{"multi_window", "2", "{\"type\":\"win2\",\"x\":" + QString(63, '[') + QString(63, ']') + "}"}
        << true << true << 2 << keys;
    QTest::newRow("json over 128 KiB")
        << QStringList{"multi_window", "2", "{\"type\":\"win2\",\"x\":\"" + QString(131072, 'x') + "\"}"} << false << true
        << 0 << none;
  }
  void launchArguments() {
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QFETCH(bool, subWindow);
    QFETCH(int, id);
    QFETCH(int, role);
    const auto parsed = parseLaunchArguments(args);
    QCOMPARE(std::holds_alternative<LaunchArguments>(parsed), ok);
    if (!ok) {
      QVERIFY(!std::get<std::string>(parsed).empty());
      return;
    }
    const auto& l = std::get<LaunchArguments>(parsed);
    QCOMPARE(l.subWindow, subWindow);
    QCOMPARE(l.windowId, id);
    QCOMPARE(int(l.role), role);
  }

  void settingsWindowMessages() {
    QTemporaryDir dir;
    WindowZeroFakes f;
    f.login.enabled = true;
    SettingsApp app(f.deps(dir.path()));
    QVERIFY(!f.messenger.handler());
    QVERIFY(!runTask(app.runSettingsApp()).error);
    QVERIFY(f.messenger.handler());
    // The stored launch-at-login state mirrors the system's, and that write was broadcast.
    QCOMPARE(*app.store()->get("launch_at_startup"), Json(true));
    QCOMPARE(f.cacheState.value().launch_at_startup, true);
    QCOMPARE(f.login.executable, QString("/opt/tappora/tappora"));
    QTRY_COMPARE(f.messenger.count("receive_sync_settings"), 3);
    QCOMPARE(f.controller.window()->size(), QSize(700, 670));
    QCOMPARE(f.controller.window()->minimumSize(), QSize(700, 600));
    // The window starts in the stored colours (absent: light), with its tray icon.
    QVERIFY(!f.themeSignal.value().isDark());
    QVERIFY(f.tray.shown);
    QVERIFY(f.tray.iconPath.endsWith("/assets/images/tray_icon.ico"));
    QVERIFY(QFile::exists(f.tray.iconPath));
    QVERIFY(!f.tray.id.isEmpty());
    // A tray press comes back as "show", which brings the hidden window back.
    f.controller.window()->hide();
    QVERIFY(f.tray.press());
    QCOMPARE(f.messenger.count("show"), 1);
    QVERIFY(!runTask(f.messenger.handler()("show", nullptr, 0)).error);
    QVERIFY(f.controller.window()->isVisible());

    auto send = [&](const char* method) {
      QVERIFY(!runTask(f.messenger.handler()(method, nullptr, 2)).error);
      QTest::qWait(20);  // let the broadcast that the write started run its course
    };
    f.messenger.invocations.clear();
    send("hotkey_cursor");
    QCOMPARE(f.cacheState.value().show_cursor, false);
    QCOMPARE(f.messenger.count("receive_sync_settings"), 3);  // one pass: windows 0, 1, 2
    send("hotkey_cursor");
    QCOMPARE(f.cacheState.value().show_cursor, true);
    QCOMPARE(f.messenger.count("receive_sync_settings"), 6);
    send("hotkey_keystroke");
    QCOMPARE(f.cacheState.value().show_keystrokes, false);
    send("enable_keys_overlay");
    QCOMPARE(f.cacheState.value().show_keystrokes, true);
    send("disable_keys_overlay");
    QCOMPARE(f.cacheState.value().show_keystrokes, false);

    f.messenger.invocations.clear();
    send("trigger_sync_settings");
    QCOMPARE(f.messenger.count("receive_sync_settings"), 3);
    send("receive_sync_settings");  // its own broadcast comes back and is ignored
    send("no_such_message");
    QCOMPARE(f.messenger.invocations.size(), std::size_t{3});

    send("exit_app");
    QCOMPARE(f.tray.removals, 1);
    QVERIFY(!f.tray.shown);
    QCOMPARE(f.messenger.exitCount, 1);
  }

  // "Check for Updates" on the General page opens the update dialog, which reads the feed of the
  // repository it was given; the About page shows the running version.
  void checkForUpdatesAndAbout() {
    QTemporaryDir dir;
    WindowZeroFakes f;
    LocalHttpServer server(LocalHttpServer::answer(200, "[]"));
    SettingsApp app(f.deps(dir.path(), {server.baseUrl(), QUrl("https://github.com"), "o", "r"}));
    QVERIFY(!runTask(app.runSettingsApp()).error);

    SettingTile* check = nullptr;
    for (SettingTile* tile : app.window()->findChildren<SettingTile*>())
      if (tile->title() == "Check for Updates") check = tile;
    QVERIFY(check);
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(20, check->height() / 2));
    auto* dialog = app.window()->findChild<CheckUpdateDialog*>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(QTest::qWaitFor([&] { return dialog->state() == UpdateState::upToDate; }, 20000));
    QCOMPARE(server.requestHeads().size(), 1);
    QTest::mouseClick(dialog->buttons().last(), Qt::LeftButton);  // "Ok"

    app.window()->pageHost()->select(4);
    auto* about = qobject_cast<AboutPage*>(app.window()->pageHost()->currentPage());
    QVERIFY(about);
    const QString version = app.package().version + " (" + app.package().buildNumber + ")";
    bool shown = false;
    for (QLabel* label : about->findChildren<QLabel*>()) shown = shown || label->text() == version;
    QVERIFY(shown);
  }

  // Whatever the store does, window 0 finishes its start-up: its handler answers and its
  // window appears.
  void settingsWindowStartsWhateverTheStore_data() {
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<bool>("stored");  // the stored show_cursor = false is in force
    QTest::newRow("locked by another program") << "locked" << true;
    QTest::newRow("settings table of another layout") << "foreign" << false;
    QTest::newRow("not a database") << "garbage" << false;
    QTest::newRow("folder is a file") << "no folder" << false;
  }
  void settingsWindowStartsWhateverTheStore() {
    QFETCH(QString, trouble);
    QFETCH(bool, stored);
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.db");
    SettingsBox::open(file)->put("show_cursor", false);
    sqlite3* holder = nullptr;
    QString dataDirectory = dir.path();
    if (trouble == "locked") {
      QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &holder), SQLITE_OK);
      QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    } else if (trouble == "foreign") {
      QFile::remove(file);
      sqlite3* db = nullptr;
      QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
      QCOMPARE(sqlite3_exec(db, "CREATE TABLE settings (k, v)", nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
    } else if (trouble == "garbage") {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(QByteArray(4096, 'g'));
    } else if (trouble == "no folder") {
      dataDirectory = file + "/inside";  // a file stands where the folder should be
    }

    WindowZeroFakes f;
    f.login.enabled = true;
    SettingsApp app(f.deps(dataDirectory, {}));
    QVERIFY(!runTask(app.runSettingsApp(), 20000).error);
    QVERIFY(f.messenger.handler());
    QVERIFY(f.controller.window() && f.controller.window()->isVisible());
    QCOMPARE(f.cacheState.value().show_cursor, !stored);
    QCOMPARE(f.cacheState.value().launch_at_startup, true);

    // Hot keys still work, for this run at least.
    QVERIFY(!runTask(f.messenger.handler()("hotkey_cursor", nullptr, 2)).error);
    QCOMPARE(f.cacheState.value().show_cursor, stored);
    if (holder) sqlite3_close(holder);
  }

  // Window 2 reports whether the input devices can be read in a Wayland session: the window says
  // what to do in one line while they cannot, and the store's own trouble comes first.
  void inputAccessNotice() {
    QTemporaryDir dir;
    WindowZeroFakes f;
    SettingsApp app(f.deps(dir.path(), {}));
    QVERIFY(!runTask(app.runSettingsApp(), 20000).error);
    const auto report = [&](Json arguments) {
      QVERIFY(!runTask(f.messenger.handler()("input_access", std::move(arguments), keyOverlayWindowId)).error);
    };
    const QString denied =
        "To show keys: sudo usermod -aG input $USER, then log in again.";
    QCOMPARE(notice(app), QString());
    report(Json::array({"denied"}));
    QCOMPARE(notice(app), denied);
    report(Json::array({"missing"}));
    QCOMPARE(notice(app), QString("To show keys, reinstall Tappora: tappora-input is missing."));
    report(Json::array({"reading"}));
    QCOMPARE(notice(app), QString());
    // Arguments of another shape change nothing.
    report(Json::array({"denied"}));
    report(Json::array({1}));
    report(Json::array({"reading", "extra"}));
    QCOMPARE(notice(app), denied);
  }

  // The store's line wins while both apply; the other comes back once the store is fine.
  void storeNoticeBeforeInputNotice() {
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.db");
    SettingsBox::open(file)->put("show_cursor", false);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    PermissionsApply permissions;
    WindowZeroFakes f;
    SettingsApp app(f.deps(dir.path(), {}));
    QVERIFY(!runTask(app.runSettingsApp(), 20000).error);
    QVERIFY(!runTask(f.messenger.handler()("input_access", Json::array({"denied"}), keyOverlayWindowId)).error);
    QCOMPARE(notice(app), QString("Settings can't be saved right now: the settings file is read-only."));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    f.timers.advance(SettingsStore::retryInterval);
    QVERIFY(notice(app).startsWith("To show keys: "));
  }

  // Window 0 asks for both overlays before it builds its own window, and the keystroke overlay is
  // not held back until the cursor overlay has connected: the first key shown goes through it.
  void overlaysAreAskedForBeforeTheSettingsWindowIsBuilt() {
    QTemporaryDir dir;
    WindowZeroFakes f;
    SettingsApp app(f.deps(dir.path()));
    struct Asked {
      std::string json;
      bool settingsWindowBuilt;
    };
    std::vector<Asked> asked;
    Completion connected;  // both overlays connect when the test says so
    int nextId = 1;
    startWindowZero(
        [&](std::string json) -> QCoro::Task<int> {
          asked.push_back({json, app.window() != nullptr});
          const int id = nextId++;
          co_await connected.wait<MessageError>();
          co_return id;
        },
        app);
    QCOMPARE(asked.size(), std::size_t(2));
    QCOMPARE(asked[0].json, std::string(R"({"type":"win1"})"));
    QCOMPARE(asked[1].json, std::string(R"({"type":"win2"})"));
    QVERIFY(!asked[0].settingsWindowBuilt);
    QVERIFY(!asked[1].settingsWindowBuilt);
    // The settings window comes up meanwhile, without waiting for the overlays.
    QTRY_VERIFY(f.controller.window() && f.controller.window()->isVisible());
    QVERIFY(!connected.isDone());
    connected.succeed();
  }

  // Another program holds the store for 3 s as window 0 starts: the window says so, two changes
  // are made meanwhile and one after, and the next start finds all three.
  void storeLockedAtStartLosesNothing() {
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.db");
    SettingsBox::open(file)->put("cursor_size", 1.25);
    LockingShell holder(file);
    QVERIFY(holder.locked());
    QElapsedTimer held;
    held.start();
    {
      WindowZeroFakes f;
      SettingsApp app(f.deps(dir.path(), {}));
      QVERIFY(!runTask(app.runSettingsApp(), 20000).error);
      const QString busy = "Settings can't be saved right now: another program is using the settings file.";
      QCOMPARE(notice(app), busy);
      click(control(app, "Keystroke"));
      click(control(app, "Cursor"));
      QCOMPARE(f.cacheState.value().show_keystrokes, false);
      QCOMPARE(f.cacheState.value().show_cursor, false);
      QVERIFY(held.elapsed() < 3000);
      QTest::qWait(int(3000 - held.elapsed()));
      holder.release();
      QCOMPARE(notice(app), busy);  // until the next try
      f.timers.advance(SettingsStore::retryInterval);
      QCOMPARE(notice(app), QString());
      QCOMPARE(f.cacheState.value().cursor_size, 1.25);  // not changed meanwhile: as stored
      click(control(app, "Keystroke sounds"));
      QCOMPARE(f.cacheState.value().enable_sounds, false);
    }
    WindowZeroFakes again;
    SettingsApp restarted(again.deps(dir.path(), {}));
    QVERIFY(!runTask(restarted.runSettingsApp(), 20000).error);
    QCOMPARE(notice(restarted), QString());
    QCOMPARE(again.cacheState.value().show_keystrokes, false);
    QCOMPARE(again.cacheState.value().show_cursor, false);
    QCOMPARE(again.cacheState.value().enable_sounds, false);
    QCOMPARE(again.cacheState.value().cursor_size, 1.25);
  }

  // A read-only store: the window says so and the file is left as it is; once it may be written,
  // the notice goes, the change made meanwhile is written, and so is the next.
  void readOnlyStoreSaysSoUntilWritable() {
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.db");
    SettingsBox::open(file)->put("show_cursor", false);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray before = contents(file);
    PermissionsApply permissions;
    WindowZeroFakes f;
    SettingsApp app(f.deps(dir.path(), {}));
    QVERIFY(!runTask(app.runSettingsApp(), 20000).error);
    QCOMPARE(notice(app), QString("Settings can't be saved right now: the settings file is read-only."));
    QCOMPARE(f.cacheState.value().show_cursor, false);  // the stored settings are in force
    click(control(app, "Keystroke"));
    QCOMPARE(f.cacheState.value().show_keystrokes, false);
    f.timers.advance(SettingsStore::retryInterval);
    QCOMPARE(notice(app), QString("Settings can't be saved right now: the settings file is read-only."));
    QCOMPARE(contents(file), before);  // nothing kept
    QVERIFY(QDir(dir.path()).entryList({"*.corrupt-*"}).isEmpty());  // nothing moved aside

    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    f.timers.advance(SettingsStore::retryInterval);
    QCOMPARE(notice(app), QString());
    click(control(app, "Cursor"));
    QCOMPARE(f.cacheState.value().show_cursor, true);
    auto stored = SettingsBox::open(file);
    QCOMPARE(*stored->get("show_keystrokes"), Json(false));  // the change made meanwhile
    QCOMPARE(*stored->get("show_cursor"), Json(true));       // the next change
    QVERIFY(QDir(dir.path()).entryList({"*.corrupt-*"}).isEmpty());
  }

  void soundReloadDecision_data() {
    QTest::addColumn<bool>("first");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("wasEnabled");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("reload");
    const QString cream = "assets/sounds/nk-cream/config.json", oreo = "assets/sounds/eg-oreo/config.json";
    QTest::newRow("first document") << true << cream << true << true << true;
    QTest::newRow("unchanged") << false << cream << true << true << false;
    QTest::newRow("path changed") << false << oreo << true << true << true;
    QTest::newRow("sounds switched on") << false << cream << false << true << true;
    QTest::newRow("sounds switched off") << false << cream << true << false << false;
  }
  void soundReloadDecision() {
    QFETCH(bool, first);
    QFETCH(QString, path);
    QFETCH(bool, wasEnabled);
    QFETCH(bool, enabled);
    QFETCH(bool, reload);
    CacheState previous, next;
    previous.enable_sounds = wasEnabled;
    next.enable_sounds = enabled;
    next.sound_config_path = path.toStdString();
    QCOMPARE(KeyOverlayMessages::mustReloadSounds(first, previous, next), reload);
  }

  void keyOverlayMessages() {
    FakeMessenger messenger(2);
    WindowController controller(2);
    QWidget window;
    controller.attach(&window);
    Observable<CacheState> cacheState{CacheState()};
    FakeSoundHandler sounds;
    std::vector<QPointF> moves;
    KeyOverlayMessages handler({messenger, controller, cacheState, sounds, [&](QPointF p) { moves.push_back(p); }});
    auto send = [&](const char* method, Json args) {
      QVERIFY(!runTask(handler._multiWindowHandler(method, std::move(args), 0)).error);
    };

    CacheState s;
    s.windows_enable_screenshot = false;
    send("receive_sync_settings", documentArgs(s));
    QCOMPARE(sounds.loads, std::vector<std::string>{s.sound_config_path});  // the first document loads
    QVERIFY(window_manager::captureExcluded(&window));
    send("receive_sync_settings", documentArgs(s));
    QCOMPARE(sounds.loads.size(), std::size_t{1});

    // Undecodable documents change nothing.
    for (Json bad : {Json(nullptr), Json::array(), Json::array({"{"}), Json::array({"{\"show_cursor\":1}"}), Json::array({1})})
      send("receive_sync_settings", bad);
    QVERIFY(cacheState.value() == s);

    send("mouse_move", Json::array({10.5, 20.0}));
    send("mouse_move", Json::array({"10", 20}));
    send("mouse_move", Json::array({1.0}));
    QCOMPARE(moves.size(), std::size_t{1});
    QCOMPARE(moves[0], QPointF(10.5, 20.0));

    send("exit_app", nullptr);
    QCOMPARE(messenger.exitCount, 1);
  }

  void launchAtLoginEntry() {
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    auto login = createLaunchAtLogin();
    login->setup("Tappora", "/opt/my apps/tap$pora");
    QVERIFY(!login->isEnabled());
    QVERIFY(login->enable());
    QVERIFY(login->isEnabled());
    QFile entry(dir.filePath("autostart/tappora.desktop"));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QVERIFY(entry.readAll().contains("Exec=\"/opt/my apps/tap\\$pora\"\n"));
    QVERIFY(login->disable());
    QVERIFY(!login->isEnabled());
    QVERIFY(!entry.exists());
  }
};

QTEST_MAIN(TestApp)
#include "test_app.moc"
