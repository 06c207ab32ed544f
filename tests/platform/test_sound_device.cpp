// Key presses through the real SDL device, written to a file by SDL's disk driver.

#include <QtTest>

#include "fake_timer_source.h"
#include "key_overlay/sound_handler.h"
#include "sound_test_support.h"

using namespace std::chrono_literals;

namespace {

constexpr int msFrames = 48;

std::int16_t recorded(std::size_t i) {
  const std::size_t ms = i / msFrames;
  if (ms >= 1200 && ms < 1350) return std::int16_t(1 + i % 9000);  // the key's stretch
  if (ms >= 1900) return 30000;                                    // must never be heard
  return 0;
}

std::vector<std::int16_t> readFrames(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = f.readAll();
  std::vector<std::int16_t> out(std::size_t(bytes.size()) / 2);
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return out;
}

// Index of the first stereo frame that is not silent, or -1.
long firstSound(const std::vector<std::int16_t>& s) {
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] != 0) return long(i / 2);
  return -1;
}

struct DiskFixture {
  QTemporaryDir dir;
  QString out;
  Observable<CacheState> cacheState{CacheState{}};
  FakeTimerSource timers;
  std::shared_ptr<MixerAudioEngine> engine;
  std::unique_ptr<SoundHandler> handler;

  explicit DiskFixture(bool realTime, AudioEngineOptions options = {}) : out(dir.path() + "/out.raw") {
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", out.toLocal8Bit());
    if (realTime)
      qunsetenv("SDL_DISKAUDIODELAY");  // one period's time per period, as a device would
    else
      qputenv("SDL_DISKAUDIODELAY", "0");
    engine = std::dynamic_pointer_cast<MixerAudioEngine>(std::shared_ptr<AudioEngine>(createAudioEngine(options)));
    handler = std::make_unique<SoundHandler>(engine, cacheState, timers, SoundAssetDir(dir.path()));
    handler->init();
  }
  void load(const std::string& pack) { runTaskFor(handler->loadConfig("assets/sounds/" + pack + "/config.json")); }
  // Closes the device, so everything it mixed is in the file.
  std::vector<std::int16_t> finish() {
    handler.reset();
    engine.reset();
    return readFrames(out);
  }
};

}  // namespace

class TestSoundDevice : public QObject {
  Q_OBJECT

 private slots:
  // Right Control shares Left Control's code 29: [1200 ms, +150 ms) at volume 2.5, then silence.
  void aKeyPressWritesItsStretch() {
    DiskFixture fx(true);
    writeWav(fx.dir.path() + "/assets/sounds/s/keys.wav", makeSamples(2000 * msFrames, recorded));
    writeText(fx.dir.path() + "/assets/sounds/s/config.json",
              R"({"id":"s","name":"S","key_define_type":"single","includes_numpad":true,"sound":"keys.wav",
                  "defines":{"29":[1200,150]}})");
    fx.load("s");
    CacheState s;
    s.sound_volume = 2.5;
    fx.cacheState.set(s, true);
    runTaskFor(fx.handler->playKey(KeyCode::ControlRight));

    // Let the device play past the stretch (into the recording's silence), then let the timer stop it.
    long start = -1;
    QTRY_VERIFY_WITH_TIMEOUT(
        (start = firstSound(readFrames(fx.out))) >= 0 && long(readFrames(fx.out).size() / 2) > start + 200 * msFrames,
        5000);
    fx.timers.advance(150ms);
    const long stopped = long(readFrames(fx.out).size() / 2);
    QTRY_VERIFY_WITH_TIMEOUT(long(readFrames(fx.out).size() / 2) > stopped + 900 * msFrames, 5000);
    const auto frames = fx.finish();

    start = firstSound(frames);
    for (long f = 0; f < 150 * msFrames; ++f) {
      const auto want = std::int16_t(std::lrint(recorded(std::size_t(1200 * msFrames + f)) * 2.5));
      for (int ch = 0; ch < 2; ++ch)
        if (frames[std::size_t((start + f) * 2 + ch)] != want)
          QFAIL(qPrintable(
              QString("frame %1: %2, expected %3").arg(f).arg(frames[std::size_t((start + f) * 2 + ch)]).arg(want)));
    }
    // Nothing after the stretch: the voice was stopped before it reached the loud part.
    const auto rest = std::find_if(frames.begin() + (start + 150 * msFrames) * 2, frames.end(),
                                   [](std::int16_t v) { return v != 0; });
    QVERIFY2(rest == frames.end(), "sound after the stretch");
  }

  // After a quiet stretch the device stops mixing; the first keys after it (pressed together, so
  // the later ones arrive while it wakes) are written whole at their volume, twice over, and the
  // device rests again after each round.
  void keysAfterARestAreWrittenWhole() {
    AudioEngineOptions options;
    options.restAfter = 200ms;
    DiskFixture fx(true, options);
    writeSwitchPacks(fx.dir.path() + "/assets/sounds");
    fx.load("a");
    CacheState s;
    s.sound_volume = 2.0;
    fx.cacheState.set(s, true);
    AudioOutput& output = fx.engine->output();
    QTRY_VERIFY_WITH_TIMEOUT(output.resting(), 5000);

    for (int round = 0; round < 2; ++round) {
      const std::uint64_t rests = output.restCount();
      runTaskFor(fx.handler->playKey(KeyCode::KeyA));
      runTaskFor(fx.handler->playKey(KeyCode::KeyB));
      QTRY_VERIFY_WITH_TIMEOUT(output.restCount() > rests && output.resting(), 5000);
    }
    const auto frames = fx.finish();
    const Heard heard = hear(frames, {222, 444});
    QVERIFY2(heard.clean, qPrintable(describe(frames)));
    QVERIFY2(heard.total == 2LL * 2 * 480 * (222 + 444), qPrintable(describe(frames)));
  }

  // Pack a defines A and B, pack b only A: after switching (while a big pack is still loading),
  // B is silent and A plays b's sound, once.
  void packSwitchesEndWithTheLastPack() {
    DiskFixture fx(false);
    const QString root = fx.dir.path() + "/assets/sounds/";
    writeSwitchPacks(fx.dir.path() + "/assets/sounds");
    std::string defines;
    for (int i = 0; i < 30; ++i) {
      writeWav(root + QString("big/%1.wav").arg(i), std::vector<std::int16_t>(48000, 444));
      defines += (i ? "," : "") + ("\"" + std::to_string(i + 1) + "\":\"" + std::to_string(i) + ".wav\"");
    }
    defines += ",\"30\":\"0.wav\",\"48\":\"1.wav\"";
    writeText(root + "big/config.json",
              R"({"id":"g","name":"G","key_define_type":"multi","includes_numpad":true,"sound":"","defines":{)" +
                  defines + "}}");

    fx.load("a");
    auto bigLoad = fx.handler->loadConfig("assets/sounds/big/config.json");
    QCoreApplication::processEvents();
    fx.load("b");
    try {
      runTaskFor(std::move(bigLoad));
    } catch (const AudioEngineError&) {
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    runTaskFor(fx.handler->playKey(KeyCode::KeyB));
    runTaskFor(fx.handler->playKey(KeyCode::KeyA));
    QTRY_VERIFY_WITH_TIMEOUT(fx.engine->mixer().onsetCount() == 1 && fx.engine->mixer().activeVoices() == 0, 5000);
    const auto frames = fx.finish();

    std::size_t loud = 0;
    for (auto v : frames) {
      if (v == 0) continue;
      QCOMPARE(v, std::int16_t(333));
      ++loud;
    }
    QCOMPARE(loud, std::size_t(480 * 2));
  }
};

QTEST_GUILESS_MAIN(TestSoundDevice)
#include "test_sound_device.moc"
