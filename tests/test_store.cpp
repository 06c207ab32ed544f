// The settings store: value types on disk, damaged files, stores that cannot be written for a
// while, wrong-typed values and the broadcast.

#include "fake_messenger.h"
#include "fake_timer_source.h"
#include "run_task.h"
#include "settings_store.h"
#include "store_troubles.h"
#include "stream_capture.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <iostream>
#include <sstream>
#include <sys/mount.h>

namespace {

// Holds what the code under test prints on the console.
class ConsoleCapture {
 public:
  ConsoleCapture() : previous_(std::cout.rdbuf(text_.rdbuf())) {}
  ~ConsoleCapture() { std::cout.rdbuf(previous_); }
  QString text() const { return QString::fromStdString(text_.str()); }

 private:
  std::ostringstream text_;
  std::streambuf* previous_;
};

void sqlite(const QString& file, const char* sql) {
  sqlite3* db = nullptr;
  QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
  QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

}  // namespace

Q_DECLARE_METATYPE(StoreTrouble)

class TestStore : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  FakeTimerSource timers_;
  QString dbPath() const { return dir_.filePath("settings.db"); }

 private slots:
  void init() {
    for (const QString& f : QDir(dir_.path()).entryList(QDir::Files)) QFile::remove(dir_.filePath(f));
  }

  void typesSurviveReopening() {
    const Json scheme = CacheState::defaultKeystrokeScheme().toJson();
    {
      auto box = SettingsBox::open(dbPath());
      box->put("real", 1.0);
      box->put("int", 1);
      box->put("bool", true);
      box->put("text", "1.0");
      box->put("map", scheme);
      box->put("gone", false);
      box->remove("gone");
    }
    auto box = SettingsBox::open(dbPath());
    QVERIFY(box->get("real")->is_number_float());
    QCOMPARE(box->get("real")->get<double>(), 1.0);
    QVERIFY(box->get("int")->is_number_integer());
    QVERIFY(box->get("bool")->is_boolean());
    QVERIFY(box->get("text")->is_string());
    QCOMPARE(*box->get("map"), scheme);
    QVERIFY(!box->get("gone"));
  }

  void damagedFileIsMovedAside() {
    {
      QFile f(dbPath());
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(8192, 'x'));  // not a database at all
    }
    auto box = SettingsBox::open(dbPath());
    QVERIFY(!box->get("show_cursor"));
    box->put("show_cursor", false);
    QCOMPARE(*box->get("show_cursor"), Json(false));
    const QStringList aside = QDir(dir_.path()).entryList({"settings.db.corrupt-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QFile kept(dir_.filePath(aside.front()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray(8192, 'x'));
  }

  // What a store in trouble does to the user's settings. Only a file that SQLite calls no
  // database or that fails its integrity check, or one of another layout, is moved aside; a
  // busy, read-only or unwritable one keeps the stored settings, in memory for this run.
  void storeTroubles_data() {
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<bool>("movedAside");
    QTest::addColumn<bool>("keepsStored");   // the stored show_cursor = false is read
    QTest::addColumn<bool>("keepsChanges");  // a write reaches the file
    QTest::addColumn<QString>("says");
    QTest::newRow("locked by another program") << "locked" << false << true << false << "locked by another program";
    QTest::newRow("read-only file") << "read-only file" << false << true << false << "cannot be written";
    QTest::newRow("read-only folder") << "read-only folder" << false << true << false << "cannot be written";
    QTest::newRow("no file, folder read-only") << "cannot create" << false << false << false << "cannot be created";
    QTest::newRow("settings table of another layout") << "foreign table" << true << false << true
                                                     << "holds settings of another layout";
    QTest::newRow("settings is a view") << "foreign view" << true << false << true << "holds settings of another layout";
    QTest::newRow("a page overwritten") << "damaged page" << true << false << true << "is damaged";
    QTest::newRow("not a database") << "not a database" << true << false << true << "is damaged";
  }
  void storeTroubles() {
    QFETCH(QString, trouble);
    QFETCH(bool, movedAside);
    QFETCH(bool, keepsStored);
    QFETCH(bool, keepsChanges);
    QFETCH(QString, says);
    const QString folder = dir_.filePath("store");
    QDir().mkpath(folder);
    const QString file = folder + "/settings.db";
    {
      auto box = SettingsBox::open(file);
      box->put("show_cursor", false);
      for (int i = 0; i < 200; ++i) box->put("padding" + std::to_string(i), std::string(100, 'p'));
    }
    QFile original(file);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    sqlite3* holder = nullptr;
    if (trouble == "locked") {
      QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &holder), SQLITE_OK);
      QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    } else if (trouble == "read-only file") {
      QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    } else if (trouble == "read-only folder") {
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    } else if (trouble == "cannot create") {
      QFile::remove(file);
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    } else if (trouble == "foreign table") {
      QFile::remove(file);
      sqlite(file, "CREATE TABLE settings (name TEXT, data BLOB); INSERT INTO settings VALUES ('show_cursor', x'00')");
    } else if (trouble == "foreign view") {
      QFile::remove(file);
      sqlite(file, "CREATE TABLE t (key TEXT PRIMARY KEY, value, kind TEXT); CREATE VIEW settings AS SELECT * FROM t");
    } else if (trouble == "damaged page") {
      QFile f(file);
      QVERIFY(f.open(QIODevice::ReadWrite));
      f.seek(4096 + 8);  // inside the table's first page, past its header
      f.write(QByteArray(2048, '\xA5'));
    } else if (trouble == "not a database") {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(QByteArray(8192, 'x'));
    }
    QByteArray damaged;
    if (QFile f(file); f.open(QIODevice::ReadOnly)) damaged = f.readAll();

    ConsoleCapture console;
    std::unique_ptr<SettingsBox> box;
    {
      PermissionsApply permissions;
      box = SettingsBox::open(file, std::chrono::milliseconds(300));
      box->put("cursor_theme", "Dot");  // in memory at least, whatever the store's trouble
    }
    QCOMPARE(box->get("cursor_theme")->get<std::string>(), std::string("Dot"));
    QCOMPARE(box->keepsChanges(), keepsChanges);
    QCOMPARE(box->get("show_cursor") == std::optional<Json>(false), keepsStored);
    QVERIFY2(console.text().contains(says), qPrintable(console.text()));
    QCOMPARE(console.text().count('\n'), 1);  // said once
    QCOMPARE(console.text().contains("was moved"), movedAside);
    box.reset();

    if (holder) sqlite3_close(holder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QStringList aside = QDir(folder).entryList({"settings.db.corrupt-*"}, QDir::Files);
    if (movedAside) {
      // The old file is kept as it was, and the new store starts empty.
      QCOMPARE(aside.size(), 1);
      QFile kept(folder + "/" + aside.front());
      QVERIFY(kept.open(QIODevice::ReadOnly));
      QCOMPARE(kept.readAll(), damaged);
      QCOMPARE(SettingsBox::open(file)->get("cursor_theme")->get<std::string>(), std::string("Dot"));
    } else {
      // Nothing moved, nothing lost: the file still holds the user's settings.
      QVERIFY(aside.isEmpty());
      if (trouble != "cannot create") {
        QFile after(file);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
        auto reopened = SettingsBox::open(file);
        QCOMPARE(*reopened->get("show_cursor"), Json(false));
        QVERIFY(!reopened->get("cursor_theme"));
      }
    }
    QDir(folder).removeRecursively();
  }

  // A store that cannot take changes holds them, latest value of each key, and writes them once
  // it can; keys not changed meanwhile keep what the file holds then, even what another program
  // wrote into it meanwhile.
  void heldChangesAreWrittenBack_data() {
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<StoreTrouble>("expected");
    QTest::addColumn<bool>("keepsStored");  // the stored settings are there to keep
    QTest::newRow("locked by another program") << "locked" << StoreTrouble::busy << true;
    QTest::newRow("locked, rollback journal") << "locked, rollback" << StoreTrouble::busy << true;
    QTest::newRow("read-only file") << "read-only file" << StoreTrouble::readOnlyFile << true;
    QTest::newRow("read-only folder") << "read-only folder" << StoreTrouble::readOnlyFolder << true;
    QTest::newRow("no file, folder read-only") << "cannot create" << StoreTrouble::readOnlyFolder << false;
    QTest::newRow("a folder in the file's place") << "folder" << StoreTrouble::folderInPlace << false;
    QTest::newRow("disk full while running") << "disk full" << StoreTrouble::diskFull << true;
  }
  void heldChangesAreWrittenBack() {
    QFETCH(QString, trouble);
    QFETCH(StoreTrouble, expected);
    QFETCH(bool, keepsStored);
    QString folder = dir_.filePath("held");
    if (trouble == "disk full") {
      const QString why = mountSmallDisk(folder, 256);
      if (!why.isEmpty()) QSKIP(qPrintable("no small file system can be mounted here: " + why));
    }
    QDir().mkpath(folder);
    const QString file = folder + "/settings.db";
    {
      auto box = SettingsBox::open(file);
      box->put("show_cursor", false);
      box->put("cursor_size", 1.25);
      box->put("sound_volume", 2.0);
    }
    if (trouble == "locked, rollback") sqlite(file, "PRAGMA journal_mode=DELETE");

    std::unique_ptr<LockingShell> holder;
    QString filler;
    if (trouble.startsWith("locked")) {
      // The other program changes a key of its own while it holds the lock.
      holder = std::make_unique<LockingShell>(file, "UPDATE settings SET value = 1.5 WHERE key = 'cursor_size';");
      QVERIFY(holder->locked());
    } else if (trouble == "read-only file") {
      QFile::setPermissions(file, QFile::ReadOwner);
    } else if (trouble == "read-only folder") {
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    } else if (trouble == "cannot create") {
      QFile::remove(file);
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    } else if (trouble == "folder") {
      QFile::remove(file);
      QDir().mkpath(file);
    }

    std::unique_ptr<SettingsBox> box;
    {
      PermissionsApply permissions;
      ConsoleCapture console;
      box = SettingsBox::open(file, std::chrono::milliseconds(300));
      if (trouble == "disk full") {
        QVERIFY(box->keepsChanges());
        filler = fillDisk(folder);
        QVERIFY(!filler.isEmpty());
      }
      box->put("cursor_theme", "Ring");
      box->put("cursor_theme", "Dot");
      box->remove("sound_volume");
      QVERIFY2(box->trouble() == expected, qPrintable(console.text()));
      QVERIFY(!box->keepsChanges());
      QCOMPARE(box->heldChanges(), std::size_t{2});
      QCOMPARE(box->get("cursor_theme")->get<std::string>(), std::string("Dot"));
      QVERIFY(!box->get("sound_volume"));
      QCOMPARE(console.text().count('\n'), 1);  // said once, when it began

      // Tried again while the trouble lasts: nothing changes, nothing is said.
      QVERIFY(!box->writeBack(std::chrono::milliseconds(100)));
      QVERIFY(box->trouble() == expected);
      QCOMPARE(console.text().count('\n'), 1);
    }

    if (holder) holder->release();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    if (trouble == "folder") QDir(file).removeRecursively();
    if (!filler.isEmpty()) QFile::remove(filler);
    {
      PermissionsApply permissions;
      ConsoleCapture console;
      QVERIFY(box->writeBack(std::chrono::milliseconds(100)));
      QVERIFY(box->trouble() == StoreTrouble::none);
      QVERIFY(box->keepsChanges());
      QCOMPARE(box->heldChanges(), std::size_t{0});
      QVERIFY2(console.text().contains("can be written again; 2 changed settings were saved"), qPrintable(console.text()));
      // Keys not changed meanwhile read as the file holds them now.
      const double size = trouble.startsWith("locked") ? 1.5 : 1.25;
      QCOMPARE(box->get("cursor_size") == std::optional<Json>(size), keepsStored);
      box->put("cursor_opacity", 0.5);  // straight to the file again
      QVERIFY(box->keepsChanges());
    }
    box.reset();

    auto reopened = SettingsBox::open(file);
    QCOMPARE(reopened->get("cursor_theme")->get<std::string>(), std::string("Dot"));
    QVERIFY(!reopened->get("sound_volume"));
    QCOMPARE(*reopened->get("cursor_opacity"), Json(0.5));
    QCOMPARE(reopened->get("show_cursor") == std::optional<Json>(false), keepsStored);
    QVERIFY(QDir(folder).entryList({"*.corrupt-*"}, QDir::Files).isEmpty());
    reopened.reset();
    if (trouble == "disk full") QCOMPARE(::umount2(QFile::encodeName(folder).constData(), MNT_DETACH), 0);
  }

  // The store's wrapper tries again on a timer only while there is trouble, and tells the window
  // and every other window once the held changes are written.
  void retriesOnATimerOnlyWhileInTrouble() {
    Observable<CacheState> cacheState{CacheState()};
    FakeMessenger messenger;
    messenger.subWindowIds = {1, 2};
    {
      auto healthy = runTaskFor(Cache::init(cacheState, messenger, timers_, dir_.path()));
      QCOMPARE(timers_.pendingCount(), 0);  // nothing runs while the store is healthy
      QVERIFY(!runTask(healthy->put("cursor_size", 1.25)).error);
      QCOMPARE(timers_.pendingCount(), 0);
      QVERIFY(healthy->troubleSignal().value() == StoreTrouble::none);
    }
    QTRY_COMPARE(messenger.count("receive_sync_settings"), 3);
    messenger.invocations.clear();
    LockingShell holder(dbPath(), "UPDATE settings SET value = 1.5 WHERE key = 'cursor_size';");
    QVERIFY(holder.locked());
    auto store = runTaskFor(Cache::init(cacheState, messenger, timers_, dir_.path()));
    QVERIFY(store->troubleSignal().value() == StoreTrouble::busy);
    QCOMPARE(timers_.pendingCount(), 1);
    QVERIFY(!runTask(store->put("show_cursor", false)).error);
    QVERIFY(!runTask(store->put("sound_volume", 3.5)).error);
    QCOMPARE(timers_.pendingCount(), 1);  // one retry, however many changes
    QCOMPARE(cacheState.value().show_cursor, false);  // shown at once, as any change
    QTRY_COMPARE(messenger.count("receive_sync_settings"), 6);

    timers_.advance(SettingsStore::retryInterval);  // still locked: tried, and tried again later
    QVERIFY(store->troubleSignal().value() == StoreTrouble::busy);
    QCOMPARE(timers_.pendingCount(), 1);
    QTest::qWait(20);
    QCOMPARE(messenger.count("receive_sync_settings"), 6);

    holder.release();
    timers_.advance(SettingsStore::retryInterval - std::chrono::milliseconds(1));
    QVERIFY(store->troubleSignal().value() == StoreTrouble::busy);  // not before its time
    timers_.advance(std::chrono::milliseconds(1));
    QVERIFY(store->troubleSignal().value() == StoreTrouble::none);
    QCOMPARE(timers_.pendingCount(), 0);
    QTRY_COMPARE(messenger.count("receive_sync_settings"), 9);  // one more pass, to every window
    const auto doc = CacheState::fromJson(messenger.invocations.back().arguments[0].get<std::string>());
    QCOMPARE(doc.show_cursor, false);
    QCOMPARE(doc.sound_volume, 3.5);
    QCOMPARE(doc.cursor_size, 1.5);  // what the other program wrote meanwhile
    QCOMPARE(cacheState.value().cursor_size, 1.5);
    store.reset();
    auto reopened = SettingsBox::open(dbPath());
    QCOMPARE(*reopened->get("show_cursor"), Json(false));
    QCOMPARE(*reopened->get("sound_volume"), Json(3.5));
  }

  void wrongTypedValuesReadAsDefaults() {
    auto box = SettingsBox::open(dbPath());
    box->put("sound_volume", 3);          // an integer where a real belongs
    box->put("show_cursor", "no");        // a text where a boolean belongs
    box->put("keystroke_theme_scheme_name", Json{{"id", "x"}});  // an incomplete scheme
    box->put("cursor_size", 1.25);        // a good value next to the bad ones
    CacheState s;
    s.show_cursor = false;
    readCacheState(s, *box);
    QCOMPARE(s.sound_volume, 1.0);
    QCOMPARE(s.show_cursor, true);
    QVERIFY(s.keystroke_theme_scheme_name == CacheState::defaultKeystrokeScheme());
    QCOMPARE(s.cursor_size, 1.25);
    QCOMPARE(*box->get("sound_volume"), Json(3));  // left alone until written again
  }

  // A number no setting can hold (another program wrote 1e999 into the file) reads as the default
  // and does not stop the next broadcast; the good values beside it still count.
  void storedInfinityReadsAsDefault() {
    {
      auto box = SettingsBox::open(dbPath());
      box->put("cursor_size", 1.25);
    }
    sqlite(dbPath(),
           "INSERT OR REPLACE INTO settings VALUES ('sound_volume', 1e999, 'real');"
           "INSERT OR REPLACE INTO settings VALUES ('key_stroke_horizontal_align', -1e999, 'real')");
    Observable<CacheState> cacheState{CacheState()};
    FakeMessenger messenger;
    messenger.subWindowIds = {2};
    auto store = runTaskFor(Cache::init(cacheState, messenger, timers_, dir_.path()));
    QCOMPARE(cacheState.value().sound_volume, CacheState().sound_volume);
    QCOMPARE(cacheState.value().key_stroke_horizontal_align, CacheState().key_stroke_horizontal_align);
    QCOMPARE(cacheState.value().cursor_size, 1.25);

    QVERIFY(!runTask(store->put("show_cursor", false)).error);
    QTRY_COMPARE(messenger.invocations.size(), std::size_t{2});
    const auto doc = CacheState::fromJson(messenger.invocations.back().arguments[0].get<std::string>());
    QCOMPARE(doc.show_cursor, false);
    QCOMPARE(doc.sound_volume, CacheState().sound_volume);
    QCOMPARE(doc.cursor_size, 1.25);
  }

  // A store written before the keystroke filter and the clicks switch existed: both read their
  // defaults and the stored values stay; once written, the two persist like every other setting.
  void olderStoreFollowsNewSettings() {
    {
      auto box = SettingsBox::open(dbPath());
      box->put("show_cursor", false);
      box->put("hide_in_password_fields", false);
    }
    {
      auto box = SettingsBox::open(dbPath());
      CacheState s;
      s.keystroke_filter = keystrokeFilterShortcuts;
      s.show_mouse_clicks = true;
      readCacheState(s, *box);
      QCOMPARE(s.keystroke_filter, std::string("all"));
      QCOMPARE(s.show_mouse_clicks, false);
      QCOMPARE(s.show_cursor, false);
      QCOMPARE(s.hide_in_password_fields, false);
      box->put("keystroke_filter", "shortcuts");
      box->put("show_mouse_clicks", true);
    }
    auto box = SettingsBox::open(dbPath());
    CacheState s;
    readCacheState(s, *box);
    QCOMPARE(s.keystroke_filter, std::string("shortcuts"));
    QCOMPARE(s.show_mouse_clicks, true);
    QCOMPARE(s.show_cursor, false);
  }

  void emptyStoreGivesDefaults() {
    auto box = SettingsBox::open(dbPath());
    CacheState s;
    s.cursor_theme = "Dot";
    readCacheState(s, *box);
    QVERIFY(s == CacheState());
  }

  void broadcastAfterEveryWrite() {
    Observable<CacheState> cacheState{CacheState()};
    FakeMessenger messenger;
    messenger.subWindowIds = {};
    QObject owner;
    int watcherRuns = 0;
    cacheState.watch(&owner, [&] { ++watcherRuns; });
    auto store = runTaskFor(Cache::init(cacheState, messenger, timers_, dir_.path()));
    QCOMPARE(watcherRuns, 1);  // the first read is announced even though nothing changed
    QVERIFY(messenger.invocations.empty());

    // With no sub-windows a write sends exactly one message, to window 0 itself.
    QVERIFY(!runTask(store->put("show_cursor", false)).error);
    QTRY_COMPARE(messenger.invocations.size(), std::size_t{1});
    QCOMPARE(messenger.invocations[0].target, 0);
    QCOMPARE(messenger.invocations[0].method, std::string("receive_sync_settings"));
    QCOMPARE(cacheState.value().show_cursor, false);

    // An equal write still runs every watcher and reaches every window, in order.
    messenger.subWindowIds = {1, 2};
    messenger.invocations.clear();
    const int before = watcherRuns;
    QVERIFY(!runTask(store->put("show_cursor", false)).error);
    QCOMPARE(watcherRuns, before + 1);
    QTRY_COMPARE(messenger.invocations.size(), std::size_t{3});
    QCOMPARE(messenger.invocations[1].target, 1);
    QCOMPARE(messenger.invocations[2].target, 2);
    const auto doc = CacheState::fromJson(messenger.invocations[2].arguments[0].get<std::string>());
    QCOMPARE(doc.show_cursor, false);

    // A removed key reads as its default everywhere.
    messenger.invocations.clear();
    QVERIFY(!runTask(store->remove("show_cursor")).error);
    QCOMPARE(cacheState.value().show_cursor, true);
    QTRY_COMPARE(messenger.invocations.size(), std::size_t{3});
    QCOMPARE(CacheState::fromJson(messenger.invocations.back().arguments[0].get<std::string>()).show_cursor, true);

    // A failed send ends that pass: later windows are not sent to.
    messenger.invocations.clear();
    messenger.failingTargets = {1};
    QVERIFY(!runTask(store->put("sound_volume", 2.5)).error);
    QTRY_COMPARE(messenger.invocations.size(), std::size_t{2});
    QTest::qWait(50);
    QCOMPARE(messenger.invocations.size(), std::size_t{2});
    QCOMPARE(messenger.invocations.back().target, 1);
  }

  // A key that names no setting is refused, with a console line: nothing is stored, nothing sent.
  void unknownKeysAreRefused() {
    Observable<CacheState> cacheState{CacheState()};
    FakeMessenger messenger;
    messenger.subWindowIds = {};
    auto store = runTaskFor(Cache::init(cacheState, messenger, timers_, dir_.path()));
    QVERIFY(!runTask(store->put("show_cursor", false)).error);
    QTRY_COMPARE(messenger.invocations.size(), std::size_t{1});
    messenger.invocations.clear();
    StreamCapture console(std::cout);
    QVERIFY(!runTask(store->put("show_curosr", true)).error);
    QVERIFY(!runTask(store->remove("show_cursor ")).error);
    QTest::qWait(50);
    QVERIFY(messenger.invocations.empty());
    QVERIFY(!store->get("show_curosr"));
    QCOMPARE(store->get("show_cursor"), std::optional<Json>(false));
    QCOMPARE(console.text(), std::string("Refused to store \"show_curosr\": there is no such setting\n"
                                         "Refused to remove \"show_cursor \": there is no such setting\n"));
  }

  // A data folder that cannot be made at start (a file stands in its way) is made by a later try,
  // and the changes made meanwhile land in it.
  void folderThatCannotBeMadeIsTriedAgain() {
    Observable<CacheState> cacheState{CacheState()};
    FakeMessenger messenger;
    const QString blocker = dir_.filePath("file");
    {
      QFile file(blocker);
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString folder = blocker + "/sub";
    auto store = runTaskFor(Cache::init(cacheState, messenger, timers_, folder));
    QVERIFY(store->troubleSignal().value() != StoreTrouble::none);
    QVERIFY(!runTask(store->put("cursor_size", 1.75)).error);
    timers_.advance(SettingsStore::retryInterval);
    QVERIFY(store->troubleSignal().value() != StoreTrouble::none);  // still in the way

    QVERIFY(QFile::remove(blocker));
    timers_.advance(SettingsStore::retryInterval);
    QVERIFY(store->troubleSignal().value() == StoreTrouble::none);
    store.reset();
    QCOMPARE(*SettingsBox::open(folder + "/settings.db")->get("cursor_size"), Json(1.75));
  }

  // Going away with changes still held, the store tries once more: a lock that ended since the
  // last timed try loses nothing, and a store still locked says what is lost.
  void lastTryWhenGoingAway() {
    Observable<CacheState> cacheState{CacheState()};
    FakeMessenger messenger;
    runTaskFor(Cache::init(cacheState, messenger, timers_, dir_.path()));  // the file exists
    for (const bool lockEnds : {true, false}) {
      LockingShell holder(dbPath());
      QVERIFY(holder.locked());
      auto store = runTaskFor(Cache::init(cacheState, messenger, timers_, dir_.path()));
      QVERIFY(store->troubleSignal().value() == StoreTrouble::busy);
      QVERIFY(!runTask(store->put("cursor_opacity", lockEnds ? 0.25 : 0.75)).error);
      if (lockEnds) holder.release();
      ConsoleCapture console;
      store.reset();
      QCOMPARE(console.text().contains("1 changed settings are lost"), !lockEnds);
      holder.release();
      QCOMPARE(*SettingsBox::open(dbPath())->get("cursor_opacity"), Json(0.25));
    }
  }
};

QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
