// The player on the real engine, with an output the test renders by hand: what each key press
// puts into the mix, sample for sample, and which pack is in force after loads.

#include <QtTest>

#include "fake_timer_source.h"
#include "key_overlay/sound_handler.h"
#include "sound_test_support.h"

using namespace std::chrono_literals;

namespace {

constexpr int msFrames = 48;  // frames per millisecond at 48 kHz

// The single pack's recording: sample i is 1 + i % 9000 (never zero), 2 s long.
std::int16_t recorded(std::size_t i) { return std::int16_t(1 + i % 9000); }

struct Fixture {
  QTemporaryDir dir;
  Observable<CacheState> cacheState{CacheState{}};
  FakeTimerSource timers;
  std::shared_ptr<MixerAudioEngine> engine;
  std::unique_ptr<SoundHandler> handler;

  explicit Fixture(bool engineWorks = true) {
    const QString root = dir.path();
    writeWav(root + "/assets/sounds/single/keys.wav", makeSamples(96000, recorded));
    writeText(root + "/assets/sounds/single/config.json",
              R"({"id":"s","name":"S","key_define_type":"single","includes_numpad":true,"sound":"keys.wav",
                  "defines":{"29":[1200,150],"30":[100,20],"48":"bad"}})");
    writeSwitchPacks(root + "/assets/sounds");
    // A multi pack of many files, to be overtaken while it loads.
    std::string defines;
    for (int i = 0; i < 40; ++i) {
      writeWav(root + QString("/assets/sounds/big/%1.wav").arg(i),
               std::vector<std::int16_t>(4800, std::int16_t(1000 + i)));
      defines += (i ? "," : "") + ("\"" + std::to_string(i + 1) + "\":\"" + std::to_string(i) + ".wav\"");
    }
    writeText(root + "/assets/sounds/big/config.json",
              R"({"id":"g","name":"G","key_define_type":"multi","includes_numpad":true,"sound":"","defines":{)" +
                  defines + "}}");

    engine = std::make_shared<MixerAudioEngine>(std::make_unique<ManualAudioOutput>(engineWorks));
    handler = std::make_unique<SoundHandler>(engine, cacheState, timers, SoundAssetDir(root));
    handler->init();
  }

  void load(const char* pack) { runTaskFor(handler->loadConfig(std::string("assets/sounds/") + pack + "/config.json")); }
  void press(KeyCode key) { runTaskFor(handler->playKey(key)); }
  std::vector<std::int16_t> render(int frames) { return renderFrames(engine->mixer(), frames); }
  void setVolume(double v) {
    CacheState s = cacheState.value();
    s.sound_volume = v;
    cacheState.set(s, true);
  }
};

// Left channel of interleaved frames.
std::vector<std::int16_t> left(const std::vector<std::int16_t>& frames) {
  std::vector<std::int16_t> l;
  for (std::size_t i = 0; i < frames.size(); i += 2) {
    if (frames[i] != frames[i + 1]) qFatal("channels differ at %zu", i / 2);
    l.push_back(frames[i]);
  }
  return l;
}

bool silent(const std::vector<std::int16_t>& frames) {
  return std::all_of(frames.begin(), frames.end(), [](std::int16_t v) { return v == 0; });
}

}  // namespace

class TestSoundHandler : public QObject {
  Q_OBJECT

 private slots:
  void singlePackPlaysTheKeysStretch_data() {
    QTest::addColumn<KeyCode>("key");
    QTest::addColumn<double>("volume");
    QTest::newRow("left control") << KeyCode::ControlLeft << 1.0;
    QTest::newRow("right control, the same code") << KeyCode::ControlRight << 1.0;
    QTest::newRow("volume 2.5") << KeyCode::ControlLeft << 2.5;
    QTest::newRow("volume 0") << KeyCode::ControlLeft << 0.0;
  }
  void singlePackPlaysTheKeysStretch() {
    QFETCH(KeyCode, key);
    QFETCH(double, volume);
    Fixture fx;
    fx.load("single");
    fx.setVolume(volume);
    fx.press(key);
    // [1200 ms, 1350 ms) of the recording, at the volume, then nothing once the timer stops it.
    const auto heard = left(fx.render(150 * msFrames));
    for (int f = 0; f < 150 * msFrames; ++f)
      QCOMPARE(heard[std::size_t(f)], std::int16_t(std::lrint(recorded(std::size_t(1200 * msFrames + f)) * volume)));
    fx.timers.advance(149ms);
    QCOMPARE(fx.engine->mixer().activeVoices(), 1);
    fx.timers.advance(1ms);
    QVERIFY(silent(fx.render(1000)));
    QCOMPARE(fx.engine->mixer().activeVoices(), 0);
  }

  void rapidPressesOverlap() {
    Fixture fx;
    fx.load("single");
    // Three presses 30 ms apart: three voices, each stopped by its own timer.
    fx.press(KeyCode::ControlLeft);
    fx.render(30 * msFrames);
    fx.timers.advance(30ms);
    fx.press(KeyCode::ControlLeft);
    fx.render(30 * msFrames);
    fx.timers.advance(30ms);
    fx.press(KeyCode::ControlLeft);
    const auto heard = left(fx.render(10 * msFrames));
    const std::size_t at = 1200 * msFrames;
    for (std::size_t f = 0; f < heard.size(); ++f)
      QCOMPARE(int(heard[f]), recorded(at + 60 * msFrames + f) + recorded(at + 30 * msFrames + f) + recorded(at + f));
    fx.timers.advance(90ms);                             // the first voice has had its 150 ms
    QCOMPARE(fx.engine->mixer().activeVoices() + 0, 3);  // not applied until the next render
    fx.render(1);
    QCOMPARE(fx.engine->mixer().activeVoices(), 2);
  }

  void keysWithoutAStretch_data() {
    QTest::addColumn<KeyCode>("key");
    QTest::newRow("not defined by the pack") << KeyCode::Space;
    QTest::newRow("outside the key table") << KeyCode::MediaPlay;
  }
  void keysWithoutAStretch() {
    QFETCH(KeyCode, key);
    Fixture fx;
    fx.load("single");
    fx.press(key);
    // Started at 0 and stopped by a zero-length timer on the next turn of the loop.
    QCOMPARE(fx.timers.pendingCount(), 1);
    fx.timers.advance(0ms);
    QVERIFY(silent(fx.render(480)));
  }

  void aBadDefineFailsOnlyThatPress() {
    Fixture fx;
    fx.load("single");
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, fx.press(KeyCode::KeyB));  // "48":"bad"
    fx.press(KeyCode::KeyA);                                           // [100, 20]
    QCOMPARE(left(fx.render(1))[0], recorded(100 * msFrames));
  }

  // A stretch longer than any sound can be is stopped once no sound could still be playing: no
  // timer waits for years on every press.
  void anEndlessStretchLeavesNoTimerBehind() {
    Fixture fx;
    QDir().mkpath(fx.dir.path() + "/assets/sounds/endless");
    QFile::copy(fx.dir.path() + "/assets/sounds/single/keys.wav", fx.dir.path() + "/assets/sounds/endless/keys.wav");
    writeText(fx.dir.path() + "/assets/sounds/endless/config.json",
              R"({"id":"e","name":"E","key_define_type":"single","includes_numpad":true,"sound":"keys.wav",
                  "defines":{"30":[0,2147483648],"48":[0,9223372036854775807]}})");
    fx.load("endless");
    fx.press(KeyCode::KeyA);
    fx.press(KeyCode::KeyB);
    QCOMPARE(fx.timers.pendingCount(), 2);
    fx.timers.advance(std::chrono::milliseconds(longestSoundSource));
    QCOMPARE(fx.timers.pendingCount(), 0);
  }

  void multiPacksPlayTheKeysFile() {
    Fixture fx;
    fx.press(KeyCode::KeyA);  // nothing loaded yet
    QVERIFY(silent(fx.render(100)));
    fx.load("a");
    fx.setVolume(2.0);
    fx.press(KeyCode::KeyB);
    const auto heard = left(fx.render(600));
    QVERIFY(std::all_of(heard.begin(), heard.begin() + 480, [](std::int16_t v) { return v == 444; }));
    QVERIFY(std::all_of(heard.begin() + 480, heard.end(), [](std::int16_t v) { return v == 0; }));
    QCOMPARE(fx.timers.pendingCount(), 0);  // a multi pack plays the file to its end, no timer

    // Switching to pack b: B is null there, so it is silent; A plays b's file.
    fx.load("b");
    fx.setVolume(1.0);
    fx.press(KeyCode::KeyB);
    QVERIFY(silent(fx.render(480)));
    fx.press(KeyCode::KeyA);
    QCOMPARE(left(fx.render(1))[0], std::int16_t(333));
    QCOMPARE(fx.handler->perKeySources().size(), std::size_t(1));
    QCOMPARE(fx.engine->sourceCount(), 1);  // a's files were released
  }

  void theLastRequestedPackWins_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("expectedA");  // what A plays afterwards
    QTest::newRow("big, then b") << "big"
                                 << "b" << 333;
    QTest::newRow("big, then single") << "big"
                                      << "single" << int(recorded(100 * msFrames));
    QTest::newRow("single, then a") << "single"
                                    << "a" << 111;
  }
  void theLastRequestedPackWins() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, expectedA);
    Fixture fx;
    fx.load("a");  // some pack in force before
    auto firstLoad = fx.handler->loadConfig("assets/sounds/" + first.toStdString() + "/config.json");
    // Let the first load get going: its configuration read, some files loading.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    runTaskFor(fx.handler->loadConfig("assets/sounds/" + last.toStdString() + "/config.json"));
    try {
      runTaskFor(std::move(firstLoad));
    } catch (const AudioEngineError&) {
    }
    // Let any decode of the first load still in flight come back.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    const SoundConfig lastConfig = runTaskFor(
        SoundConfig::fromFile("assets/sounds/" + last.toStdString() + "/config.json", SoundAssetDir(fx.dir.path())));
    QCOMPARE(fx.handler->configuration()->keyDefineType, lastConfig.keyDefineType);
    fx.press(KeyCode::KeyA);
    QCOMPARE(int(left(fx.render(1))[0]), expectedA);
    const int expectedSources =
        lastConfig.keyDefineType == KeyDefineType::single ? 1 : int(fx.handler->perKeySources().size());
    QCOMPARE(fx.engine->sourceCount(), expectedSources);
  }

  void aFailedReadKeepsThePreviousPack_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("soundMember");
    QTest::newRow("missing config") << "assets/sounds/none/config.json"
                                    << "";
    QTest::newRow("config path leaves the assets") << "assets/../assets/sounds/a/config.json"
                                                   << "";
    QTest::newRow("bad kind") << "assets/sounds/bad/config.json"
                              << "\"x.wav\"";
  }
  void aFailedReadKeepsThePreviousPack() {
    QFETCH(QString, config);
    QFETCH(QString, soundMember);
    Fixture fx;
    writeText(fx.dir.path() + "/assets/sounds/bad/config.json",
              R"({"id":"s","name":"S","key_define_type":"Single","includes_numpad":true,"sound":"x","defines":{}})");
    fx.load("a");
    QVERIFY_THROWS_EXCEPTION(std::exception, runTaskFor(fx.handler->loadConfig(config.toStdString())));
    fx.press(KeyCode::KeyA);
    QCOMPARE(left(fx.render(1))[0], std::int16_t(111));
  }

  void packFilesMustStayInsideTheAssets_data() {
    QTest::addColumn<QString>("sound");
    QTest::newRow("step up") << "../single/keys.wav";
    QTest::newRow("absolute") << "@ROOT@/assets/sounds/single/keys.wav";
    QTest::newRow("missing") << "nothing.wav";
  }
  void packFilesMustStayInsideTheAssets() {
    QFETCH(QString, sound);
    Fixture fx;
    sound.replace("@ROOT@", fx.dir.path());
    writeText(fx.dir.path() + "/assets/sounds/escape/config.json",
              R"({"id":"e","name":"E","key_define_type":"single","includes_numpad":true,"sound":")" +
                  sound.toStdString() + R"(","defines":{"29":[0,10]}})");
    QVERIFY_THROWS_EXCEPTION(AssetError, fx.load("escape"));
    QVERIFY(!fx.handler->hasSingleSource());
    fx.press(KeyCode::ControlLeft);
    QVERIFY(silent(fx.render(480)));
  }

  // The engine keeps one source per file, until everything is released.
  void engineSourcesArePerFile() {
    Fixture fx;
    runTaskFor(fx.engine->waitInitialised());
    const QString file = fx.dir.path() + "/assets/sounds/a/a.wav";
    const SoundSource first = runTaskFor(fx.engine->loadAsset(file));
    QCOMPARE(runTaskFor(fx.engine->loadAsset(file)), first);
    QVERIFY(runTaskFor(fx.engine->loadAsset(fx.dir.path() + "/assets/sounds/a/b.wav")) != first);
    const SoundHandle h = fx.engine->play(first, false, 1.0);
    fx.engine->releaseAll();
    QCOMPARE(fx.engine->sourceCount(), 0);
    QVERIFY_THROWS_EXCEPTION(AudioEngineError, fx.engine->play(first, false, 1.0));
    // Released sounds are freed only once the mixer has let go of them.
    QCOMPARE(fx.engine->releasedPendingCount(), 2);
    QVERIFY(silent(fx.render(10)));
    fx.engine->stop(h);
    QCOMPARE(fx.engine->releasedPendingCount(), 0);
    QVERIFY(runTaskFor(fx.engine->loadAsset(file)) != first);
  }

  void withoutAnEngineNothingLoadsOrPlays() {
    Fixture fx(false);
    QVERIFY_THROWS_EXCEPTION(AudioEngineError, fx.load("single"));
    QVERIFY(fx.handler->configuration().has_value());  // the configuration was taken first
    fx.press(KeyCode::ControlLeft);                    // no source: nothing happens
    QCOMPARE(fx.timers.pendingCount(), 0);
  }
};

QTEST_GUILESS_MAIN(TestSoundHandler)
#include "test_sound_handler.moc"
