// The Sounds page: each control writes its key, the volume is rounded, the drop-down lists the
// twelve packs and a choice is written then re-read; the keystroke overlay, fed the broadcasts of
// a real store, loads a new pack but not the same one again, and reloads when sounds come back
// on; a chosen pack is heard as a short sample that stops when the page closes.

#include "app/key_overlay_app.h"
#include "audio/mixer_audio_engine.h"
#include "fake_messenger.h"
#include "fake_settings_store.h"
#include "fake_sound_handler.h"
#include "fake_timer_source.h"
#include "key_overlay/sound_handler.h"
#include "key_overlay/sound_map.h"
#include "page_host.h"
#include "run_task.h"
#include "settings/sounds.h"
#include "settings/volume_slider.h"
#include "settings/widgets/compact_slider.h"
#include "settings/widgets/drop_down.h"
#include "settings/widgets/toggle_switch.h"
#include "settings_store.h"
#include "sound_test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The page in a themed root, over any store.
struct SoundPageHost : PageHost<SoundPage> {
  explicit SoundPageHost(SoundPageDeps deps) : PageHost(ATheme::light(), {480, 700}) {
    build([&](QWidget* root) { return new SoundPage(std::move(deps), root); });
  }
  DropDown* packs() const { return control<DropDown>("sound_config_path"); }
};

// Chooses an entry of the drop-down the way a user does: open the list, click the entry.
void choose(DropDown* box, const QString& label) {
  const int index = box->findText(label);
  QVERIFY2(index >= 0, qPrintable(label));
  box->showPopup();
  QAbstractItemView* list = box->view();
  QTRY_VERIFY(list->isVisible());
  const QModelIndex item = list->model()->index(index, 0);
  list->scrollTo(item);
  const QPoint at = list->visualRect(item).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTRY_VERIFY(!list->isVisible());
}

QString packPath(SoundPaths pack) { return QString::fromStdString(pack.path()); }

// A multi pack under `root` at the folder of `pack` whose sample keys (T, A, P, Space, Enter)
// each play 480 frames of `level`.
void writeSamplePack(const QString& root, SoundPaths pack, std::int16_t level) {
  const QString folder = root + "/" + QString::fromUtf8(pack.folder().data(), qsizetype(pack.folder().size()));
  writeWav(folder + "/key.wav", std::vector<std::int16_t>(480, level));
  writeText(folder + "/config.json",
            R"({"id":"t","name":"T","key_define_type":"multi","includes_numpad":false,"sound":"",
                "defines":{"20":"key.wav","30":"key.wav","25":"key.wav","57":"key.wav","28":"key.wav"}})");
}

// Window 2's side of the broadcasts: its message handler over a sound handler, fed every
// "receive_sync_settings" that window 0's messenger sent to it.
struct Window2 {
  FakeMessenger messenger{2};
  WindowController controller{2};
  QWidget window;
  Observable<CacheState> cacheState{CacheState()};
  KeyOverlayMessages messages;
  std::size_t delivered = 0;

  explicit Window2(SoundHandlerInterface& sounds)
      : messages({messenger, controller, cacheState, sounds, [](QPointF) {}}) {
    controller.attach(&window);
  }
  // Hands over what window 0 sent since the last call.
  void receive(const FakeMessenger& window0) {
    for (; delivered < window0.invocations.size(); ++delivered) {
      const auto& sent = window0.invocations[delivered];
      if (sent.target == 2 && sent.method == "receive_sync_settings")
        QVERIFY(!runTask(messages._multiWindowHandler(sent.method, sent.arguments, 0)).error);
    }
  }
};

// Window 0's real store, in memory, broadcasting through a recording messenger.
struct Window0 {
  Observable<CacheState> cacheState{CacheState()};
  FakeMessenger messenger{0};
  FakeTimerSource timers;
  SettingsStore store{SettingsBox::inMemory(), cacheState, messenger, timers};
  StoreAccess access{store};
  Window0() { store.update(); }
};

}  // namespace

class TestSounds : public QObject {
  Q_OBJECT

 private slots:
  void defaultsAndNames() {
    Observable<CacheState> cacheState{CacheState()};
    FakeSettingsStore store{cacheState};
    SoundPageHost host({store, cacheState, nullptr});
    auto* enabled = host.control<ToggleSwitch>("enable_sounds");
    auto* volume = host.control<CompactSlider>("sound_volume");
    DropDown* packs = host.packs();
    QVERIFY(enabled && volume && packs);
    QCOMPARE(enabled->accessibleName(), QString("Enable \"Thock\" Sounds"));
    QCOMPARE(volume->accessibleName(), QString("Volume"));
    QCOMPARE(packs->accessibleName(), QString("Select \"Thock\" sound"));
    QVERIFY(enabled->isChecked());
    QCOMPARE(volume->value(), 1.0);
    QCOMPARE(volume->minimum(), 0.0);
    QCOMPARE(volume->maximum(), 10.0);
    QCOMPARE(packs->currentText(), QString("NK Cream (original by Vesk)"));

    const QStringList labels{"CherryMX Black - ABS keycaps", "CherryMX Black - PBT keycaps",
                             "CherryMX Blue - ABS keycaps",  "CherryMX Blue - PBT keycaps",
                             "CherryMX Brown - ABS keycaps", "CherryMX Brown - PBT keycaps",
                             "CherryMX Red - ABS keycaps",   "CherryMX Red - PBT keycaps",
                             "EG Crystal Purple",            "EG Oreo",
                             "NK Cream (original by Vesk)",  "Topre Purple Hybrid - PBT keycaps"};
    QStringList shown;
    for (int i = 0; i < packs->count(); ++i) {
      shown << packs->itemText(i);
      QCOMPARE(packs->itemData(i).toString(), packPath(SoundPaths::values()[std::size_t(i)]));
    }
    QCOMPARE(shown, labels);
    QVERIFY(store.log.empty());  // showing writes nothing
  }

  void pageFollowsTheStore() {
    Observable<CacheState> cacheState{CacheState()};
    FakeSettingsStore store{cacheState};
    SoundPageHost host({store, cacheState, nullptr});
    store.values = {{"enable_sounds", false}, {"sound_volume", 12.5}, {"sound_config_path", packPath(SoundPaths::egOreo).toStdString()}};
    store.update();
    QVERIFY(!host.control<ToggleSwitch>("enable_sounds")->isChecked());
    QCOMPARE(host.control<CompactSlider>("sound_volume")->value(), 10.0);  // held inside 0 to 10
    QCOMPARE(host.packs()->currentText(), QString("EG Oreo"));
    // A path that is not one of the packs shows no entry.
    store.values = {{"sound_config_path", "assets/sounds/mine/config.json"}};
    store.update();
    QCOMPARE(host.packs()->currentIndex(), -1);
  }

  void switchWritesAndThePageFollows() {
    Observable<CacheState> cacheState{CacheState()};
    FakeSettingsStore store{cacheState};
    SoundPageHost host({store, cacheState, nullptr});
    auto* enabled = host.control<ToggleSwitch>("enable_sounds");
    QTest::mouseClick(enabled, Qt::LeftButton);
    QTRY_COMPARE(store.writesOf("enable_sounds"), std::vector<Json>{false});
    QVERIFY(!enabled->isChecked());
    QTest::mouseClick(enabled, Qt::LeftButton);
    QTRY_COMPARE(store.writesOf("enable_sounds"), (std::vector<Json>{false, true}));
    QVERIFY(enabled->isChecked());
  }

  void volumeIsRoundedToOneDecimal_data() {
    QTest::addColumn<double>("moved");
    QTest::addColumn<double>("stored");
    QTest::newRow("4.26") << 4.26 << 4.3;
    QTest::newRow("0.04") << 0.04 << 0.0;
    QTest::newRow("9.95, half away from zero") << 9.95 << 10.0;
  }
  void volumeIsRoundedToOneDecimal() {
    QFETCH(double, moved);
    QFETCH(double, stored);
    Observable<CacheState> cacheState{CacheState()};
    FakeSettingsStore store{cacheState};
    SoundPageHost host({store, cacheState, nullptr});
    emit host.control<CompactSlider>("sound_volume")->valueChanged(moved);
    QTRY_COMPARE(store.writesOf("sound_volume").size(), std::size_t{1});
    const Json written = store.writesOf("sound_volume")[0];
    QVERIFY(written.is_number_float());
    QCOMPARE(written.get<double>(), stored);
    QCOMPARE(roundVolume(moved), stored);
  }

  void choosingAPackWritesItsPathThenReReads() {
    Observable<CacheState> cacheState{CacheState()};
    FakeSettingsStore store{cacheState};
    SoundPageHost host({store, cacheState, nullptr});
    choose(host.packs(), "EG Oreo");
    QTRY_COMPARE(store.log.size(), std::size_t{2});
    QCOMPARE(store.log, (std::vector<std::string>{R"(put sound_config_path "assets/sounds/eg-oreo/config.json")",
                                                  "update"}));
    QCOMPARE(cacheState.value().sound_config_path, std::string("assets/sounds/eg-oreo/config.json"));
    QCOMPARE(host.packs()->currentText(), QString("EG Oreo"));
    // The pack already shown, chosen again, is written again.
    choose(host.packs(), "EG Oreo");
    QTRY_COMPARE(store.log.size(), std::size_t{4});
    QCOMPARE(store.log[2], store.log[0]);
    QCOMPARE(store.log[3], std::string("update"));
  }

  // Chosen from the keyboard (Space opens the list, typing finds the pack, Enter chooses it), a
  // pack is written once and the focus moves on to the field below, where typing is only typing.
  // Typing on the closed drop-down moves the entry shown without writing it; leaving shows the
  // stored pack again.
  void typingTriesTheSoundWithoutChangingThePack() {
    Observable<CacheState> cacheState{CacheState()};
    FakeSettingsStore store{cacheState};
    SoundPageHost host({store, cacheState, nullptr});
    DropDown* packs = host.packs();
    auto* field = host.control<QLineEdit>("try_sound");
    QVERIFY(field);
    QCOMPARE(field->placeholderText(), QString("Type here to try the sound"));
    QCOMPARE(field->accessibleName(), QString("Type here to try the sound"));
    QVERIFY(field->mapTo(host.page, QPoint(0, 0)).y() >= packs->mapTo(host.page, QPoint(0, packs->height())).y());

    packs->setFocus(Qt::TabFocusReason);
    QTest::keyClick(packs, Qt::Key_Space);
    QTRY_VERIFY(packs->view()->isVisible());
    QTest::keyClicks(packs->view(), "EG O");
    QVERIFY(store.log.empty());
    QTest::keyClick(packs->view(), Qt::Key_Return);
    QTRY_VERIFY(!packs->view()->isVisible());
    // The offscreen platform activates the list's window late, after it closed, and gives nothing
    // back: the page's window is made active again once that has happened.
    QTest::qWait(200);
    QApplication::setActiveWindow(&host.root);
    QTRY_COMPARE(store.writesOf("sound_config_path"), std::vector<Json>{packPath(SoundPaths::egOreo).toStdString()});
    QTRY_COMPARE(QApplication::focusWidget(), field);

    QTest::keyClicks(field, "typing test");
    QCOMPARE(field->text(), QString("typing test"));
    QCOMPARE(store.writesOf("sound_config_path").size(), std::size_t{1});
    QCOMPARE(packs->currentText(), QString("EG Oreo"));

    packs->setFocus(Qt::BacktabFocusReason);
    QTest::qWait(QApplication::keyboardInputInterval() + 50);  // a new search, not the end of "EG O"
    QTest::keyClicks(packs, "topre");
    QCOMPARE(packs->currentText(), QString("Topre Purple Hybrid - PBT keycaps"));
    field->setFocus(Qt::TabFocusReason);
    QCOMPARE(packs->currentText(), QString("EG Oreo"));
    QCOMPARE(store.writesOf("sound_config_path").size(), std::size_t{1});
    QCOMPARE(cacheState.value().sound_config_path, packPath(SoundPaths::egOreo).toStdString());
  }

  // Window 0's real store broadcasts each write; window 2's message handler takes the documents
  // sent to it and decides what to load.
  void keystrokeOverlayLoadsOnlyWhatChanged() {
    Window0 w0;
    SoundPageHost host({w0.access, w0.cacheState, nullptr});
    FakeSoundHandler sounds;
    Window2 w2(sounds);
    QVERIFY(!runTask(w0.store.updateAllWindow()).error);  // the overlay's first document
    w2.receive(w0.messenger);
    const std::string cream = "assets/sounds/nk-cream/config.json", oreo = "assets/sounds/eg-oreo/config.json";
    QCOMPARE(sounds.loads, std::vector<std::string>{cream});

    choose(host.packs(), "EG Oreo");
    QTRY_COMPARE(w0.cacheState.value().sound_config_path, oreo);
    w2.receive(w0.messenger);
    QCOMPARE(sounds.loads, (std::vector<std::string>{cream, oreo}));

    const int sentBefore = w0.messenger.count("receive_sync_settings");
    choose(host.packs(), "EG Oreo");
    QTRY_VERIFY(w0.messenger.count("receive_sync_settings") > sentBefore);  // written and broadcast again
    w2.receive(w0.messenger);
    QCOMPARE(sounds.loads.size(), std::size_t{2});  // ... but not loaded again

    auto* enabled = host.control<ToggleSwitch>("enable_sounds");
    QTest::mouseClick(enabled, Qt::LeftButton);
    QTRY_VERIFY(!w0.cacheState.value().enable_sounds);
    w2.receive(w0.messenger);
    QCOMPARE(sounds.loads.size(), std::size_t{2});  // off loads nothing
    QTest::mouseClick(enabled, Qt::LeftButton);
    QTRY_VERIFY(w0.cacheState.value().enable_sounds);
    w2.receive(w0.messenger);
    QCOMPARE(sounds.loads, (std::vector<std::string>{cream, oreo, oreo}));
  }

  // The same, heard: window 2 plays through SDL's disk driver. The pack's file changes on disk
  // after it was loaded, so only a reload brings the new sound: choosing the same pack again keeps
  // the old one, switching sounds off and on brings the new one.
  void reloadsAreHeardThroughTheDiskDriver() {
    QTemporaryDir dir;
    const QString out = dir.filePath("out.raw");
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", out.toLocal8Bit());
    qunsetenv("SDL_DISKAUDIODELAY");  // real time: the file grows like a device plays
    writeSamplePack(dir.path(), SoundPaths::nkCream, 100);
    writeSamplePack(dir.path(), SoundPaths::egOreo, 300);

    Window0 w0;
    SoundPageHost host({w0.access, w0.cacheState, nullptr});
    FakeTimerSource timers;
    auto engine = std::dynamic_pointer_cast<MixerAudioEngine>(createAudioEngine());
    QVERIFY(engine);
    auto handler = std::make_unique<SoundHandler>(engine, w0.cacheState, timers, SoundAssetDir(dir.path()));
    handler->init();
    Window2 w2(*handler);
    std::uint64_t onsets = 0;
    // Presses A in window 2 and waits until its sound has been mixed to the end.
    auto pressA = [&] {
      QTRY_VERIFY_WITH_TIMEOUT(handler->perKeySources().count("30"), 5000);  // its pack is loaded
      QVERIFY(!runTask(handler->playKey(KeyCode::KeyA)).error);
      ++onsets;
      QTRY_VERIFY_WITH_TIMEOUT(engine->mixer().onsetCount() == onsets && engine->mixer().activeVoices() == 0, 5000);
    };

    QVERIFY(!runTask(w0.store.updateAllWindow()).error);
    w2.receive(w0.messenger);
    pressA();                                          // 100: nk-cream
    choose(host.packs(), "EG Oreo");
    QTRY_COMPARE(w0.cacheState.value().sound_config_path, std::string("assets/sounds/eg-oreo/config.json"));
    w2.receive(w0.messenger);
    pressA();                                          // 300: eg-oreo
    writeSamplePack(dir.path(), SoundPaths::egOreo, 500);
    const int sent = w0.messenger.count("receive_sync_settings");
    choose(host.packs(), "EG Oreo");
    QTRY_VERIFY(w0.messenger.count("receive_sync_settings") > sent);
    w2.receive(w0.messenger);
    pressA();                                          // still 300: not reloaded
    auto* enabled = host.control<ToggleSwitch>("enable_sounds");
    QTest::mouseClick(enabled, Qt::LeftButton);
    QTRY_VERIFY(!w0.cacheState.value().enable_sounds);
    w2.receive(w0.messenger);
    QTest::mouseClick(enabled, Qt::LeftButton);
    QTRY_VERIFY(w0.cacheState.value().enable_sounds);
    w2.receive(w0.messenger);
    pressA();                                          // 500: reloaded

    handler.reset();
    engine.reset();  // closes the device: everything mixed is in the file
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    std::vector<std::int16_t> frames(std::size_t(bytes.size()) / 2);
    std::memcpy(frames.data(), bytes.data(), frames.size() * 2);
    QCOMPARE(describe(frames), QString("100x480 300x480 300x480 500x480"));
  }

  // The chosen pack is heard: its sample keys sound one after the other at the stored volume, and
  // closing the page silences the rest.
  void aChosenPackIsHeardUntilThePageCloses() {
    QTemporaryDir assets;
    writeSamplePack(assets.path(), SoundPaths::egOreo, 100);
    writeSamplePack(assets.path(), SoundPaths::egCrystalPurple, 200);
    Observable<CacheState> cacheState{CacheState()};
    FakeSettingsStore store{cacheState};
    store.values = {{"sound_volume", 2.0}};
    store.update();
    FakeTimerSource timers;
    std::shared_ptr<MixerAudioEngine> engine;
    int enginesMade = 0;
    auto makeEngine = [&]() -> std::shared_ptr<AudioEngine> {
      ++enginesMade;
      engine = std::make_shared<MixerAudioEngine>(std::make_unique<ManualAudioOutput>());
      return engine;
    };
    auto host = std::make_unique<SoundPageHost>(
        SoundPageDeps{store, cacheState,
                      std::make_unique<SoundSample>(makeEngine, cacheState, timers, SoundAssetDir(assets.path()))});
    QCOMPARE(enginesMade, 0);  // no audio until a pack is chosen

    choose(host->packs(), "EG Oreo");
    QTRY_VERIFY(host->page->sample()->pending());
    QCOMPARE(enginesMade, 1);
    std::vector<std::int16_t> heard;
    // Plays what sounds now for `span`, then moves the clock on by as much.
    auto listen = [&](std::chrono::milliseconds span) {
      const auto frames = renderFrames(engine->mixer(), 48 * int(span.count()));
      heard.insert(heard.end(), frames.begin(), frames.end());
      timers.advance(span);
    };
    listen(1ms);
    for (int i = 0; i < 5; ++i) listen(SoundSample::keyGap);
    QVERIFY(!host->page->sample()->pending());
    QCOMPARE(engine->mixer().onsetCount(), std::uint64_t{5});
    const Heard oreo = hear(heard, {200});
    QVERIFY2(oreo.clean, qPrintable(describe(heard)));
    QCOMPARE(oreo.total, 5LL * 2 * 480 * 200);
    QCOMPARE(describe(heard), QString("200x480 200x480 200x480 200x480 200x480"));

    // Another pack replaces the sample; the page closes while its second key sounds.
    heard.clear();
    choose(host->packs(), "EG Crystal Purple");
    QTRY_VERIFY(host->page->sample()->pending());
    QCOMPARE(enginesMade, 1);
    listen(1ms);
    listen(SoundSample::keyGap);
    listen(1ms);
    QCOMPARE(engine->mixer().onsetCount(), std::uint64_t{7});
    host.reset();
    listen(SoundSample::keyGap * 4);
    QCOMPARE(engine->mixer().onsetCount(), std::uint64_t{7});
    QCOMPARE(engine->mixer().activeVoices(), 0);
    QCOMPARE(timers.pendingCount(), 0);
    QCOMPARE(describe(heard), QString("400x480 400x48"));
  }
};

QTEST_MAIN(TestSounds)
#include "test_sounds.moc"
