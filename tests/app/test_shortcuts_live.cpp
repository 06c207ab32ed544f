// The whole application on a private X server: a shortcut typed anywhere on the desktop flips
// the setting in window 0's store.

#include "live_app.h"
#include "private_x_server.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sqlite3.h>

#include <csignal>
#include <optional>

namespace {

// The stored boolean under `key`, read from the database file as another process sees it.
std::optional<bool> storedBool(const QString& db, const char* key) {
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(db.toLocal8Bit().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(handle);
    return std::nullopt;
  }
  std::optional<bool> out;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(handle, "SELECT value FROM settings WHERE key = ?1 AND kind = 'bool'", -1, &stmt, nullptr) ==
      SQLITE_OK) {
    sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
    if (sqlite3_step(stmt) == SQLITE_ROW) out = sqlite3_column_int(stmt, 0) != 0;
  }
  sqlite3_finalize(stmt);
  sqlite3_close(handle);
  return out;
}

// The pid of the running child of `parent` started as window `id`, if any.
std::optional<qint64> windowPid(qint64 app, int id) {
  auto field = [](const QString& pid, const char* file) {
    QFile f("/proc/" + pid + "/" + file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  auto parentOf = [&](const QString& pid) {
    const QByteArray stat = field(pid, "stat");
    return QString::fromLatin1(stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(1));
  };
  // Window 0's launcher makes the overlays and names them: "tappora-win1", "tappora-win2".
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    if (field(entry, "comm").trimmed() != "tappora-win" + QByteArray::number(id)) continue;
    const QByteArray stat = field(entry, "stat");
    if (stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z") continue;
    if (parentOf(parentOf(entry)) == QString::number(app)) return entry.toLongLong();
  }
  return std::nullopt;
}

}  // namespace

class TestShortcutsLive : public QObject {
  Q_OBJECT
  PrivateXServer server_;
  Display* injector_ = nullptr;

  void chord(std::initializer_list<KeySym> keys) {
    for (KeySym k : keys) XTestFakeKeyEvent(injector_, XKeysymToKeycode(injector_, k), True, CurrentTime);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
      XTestFakeKeyEvent(injector_, XKeysymToKeycode(injector_, *it), False, CurrentTime);
    XFlush(injector_);
  }

 private slots:
  void initTestCase() {
    QVERIFY(server_.start());
    injector_ = XOpenDisplay(server_.display().c_str());
    QVERIFY(injector_);
  }
  void cleanupTestCase() {
    if (injector_) XCloseDisplay(injector_);
  }

  // Window 2 killed: window 0 starts it again, and its hot keys work again.
  void hotKeysWorkAgainAfterTheOverlayIsKilled() {
    QTemporaryDir home;
    QProcess app;
    startTappora(app, server_.display(), home, QProcess::MergedChannels);
    QVERIFY(app.waitForStarted());
    const QString db = settingsFile(home);
    QTRY_VERIFY_WITH_TIMEOUT(storedBool(db, "launch_at_startup").has_value(), 15000);
    std::optional<qint64> first;
    QTRY_VERIFY_WITH_TIMEOUT((first = windowPid(app.processId(), 2)).has_value(), 15000);

    // Repeated until the overlay's hook answers; each press that lands flips the setting.
    auto pressUntilFlipped = [&](bool to) {
      for (int attempt = 0; attempt < 40 && storedBool(db, "show_cursor") != std::optional<bool>(to); ++attempt) {
        chord({XK_Control_L, XK_Shift_L, XK_Alt_L, XK_n});
        QTest::qWait(500);
      }
      return storedBool(db, "show_cursor") == std::optional<bool>(to);
    };
    QVERIFY(pressUntilFlipped(false));

    ::kill(pid_t(*first), SIGKILL);
    std::optional<qint64> second;
    QTRY_VERIFY_WITH_TIMEOUT((second = windowPid(app.processId(), 2)).has_value() && *second != *first, 15000);
    QVERIFY(pressUntilFlipped(true));

    const QByteArray output = app.readAll();
    QVERIFY2(output.contains("Window 2 ended unexpectedly"), output.constData());
    app.terminate();
    QVERIFY(app.waitForFinished(5000));
  }

  void shortcutsFlipSettings() {
    QTemporaryDir home;
    QProcess app;
    startTappora(app, server_.display(), home, QProcess::MergedChannels);
    QVERIFY(app.waitForStarted());
    QByteArray output;
    const QString db = settingsFile(home);
    QTRY_VERIFY_WITH_TIMEOUT(storedBool(db, "launch_at_startup").has_value(), 15000);

    // The keystroke overlay may still be starting its hook: repeat the first shortcut until it
    // answers (an unseen shortcut changes nothing, so repeating it is safe).
    for (int attempt = 0; attempt < 20 && !output.contains("trigger hotkey cursor\n"); ++attempt) {
      chord({XK_Control_L, XK_Shift_L, XK_Alt_L, XK_n});
      QTest::qWait(500);
      output += app.readAll();
    }
    QCOMPARE(output.count("trigger hotkey cursor\n"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(storedBool(db, "show_cursor"), std::optional<bool>(false), 5000);
    chord({XK_Control_R, XK_Shift_L, XK_Alt_L, XK_n});
    QTRY_COMPARE_WITH_TIMEOUT(storedBool(db, "show_cursor"), std::optional<bool>(true), 5000);
    chord({XK_Control_L, XK_Shift_L, XK_Alt_L, XK_k});
    QTRY_COMPARE_WITH_TIMEOUT(storedBool(db, "show_keystrokes"), std::optional<bool>(false), 5000);
    chord({XK_Control_L, XK_Shift_L, XK_k});  // no Alt: nothing
    QTest::qWait(500);
    QCOMPARE(storedBool(db, "show_keystrokes"), std::optional<bool>(false));

    output += app.readAll();
    QVERIFY(output.contains("trigger hotkey cursor\n"));
    QVERIFY(output.contains("trigger hotkey keystroke\n"));
    app.terminate();
    QVERIFY(app.waitForFinished(5000));
  }
};

QTEST_GUILESS_MAIN(TestShortcutsLive)
#include "test_shortcuts_live.moc"
