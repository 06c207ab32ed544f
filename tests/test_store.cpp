// The settings store: value types on disk, damaged files, wrong-typed values and the broadcast.

#include "fake_messenger.h"
#include "run_task.h"
#include "settings_store.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <iostream>
#include <linux/capability.h>
#include <sstream>
#include <sys/syscall.h>
#include <unistd.h>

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

// File permissions bind even when the tests run as root: this thread gives up the capabilities
// that override them while it lives.
class PermissionsApply {
 public:
  PermissionsApply() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
      reduced[cap / 32].effective &= ~(1u << (cap % 32));
    dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~PermissionsApply() {
    if (dropped_) ::syscall(SYS_capset, &header_, saved_);
  }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool dropped_ = false;
};

void sqlite(const QString& file, const char* sql) {
  sqlite3* db = nullptr;
  QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
  QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

}  // namespace

class TestStore : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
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
    auto store = runTaskFor(Cache::init(cacheState, messenger, dir_.path()));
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
    auto store = runTaskFor(Cache::init(cacheState, messenger, dir_.path()));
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

  void unknownDirectoryFails() {
    Observable<CacheState> cacheState{CacheState()};
    FakeMessenger messenger;
    QFile blocker(dir_.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto outcome = runTask([&]() -> QCoro::Task<> {
      co_await Cache::init(cacheState, messenger, dir_.filePath("file/sub"));
    }());
    QCOMPARE(outcome.error.value_or(""), std::string("Unable to get application support directory"));
  }
};

QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
