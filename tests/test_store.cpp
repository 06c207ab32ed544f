// The settings store: value types on disk, damaged files, wrong-typed values and the broadcast.

#include "fake_messenger.h"
#include "run_task.h"
#include "settings_store.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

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
