// Typing sounds through a real PulseAudio server: a private server with a null sink whose monitor
// is recorded. The output rests (on a corked stream with a long buffer) while idle; keys pressed
// then, and while it wakes, must all be heard whole at their volume, and a server that goes away
// and comes back stops the sounds and brings them back without ending the player.

#include <QtTest>

#include "fake_timer_source.h"
#include "key_overlay/sound_handler.h"
#include "platform/pulse/pulse_audio_output.h"
#include "private_pulse_server.h"
#include "sound_test_support.h"

using namespace std::chrono_literals;

namespace {

constexpr int soundFrames = 480;  // 10 ms per key sound

struct PulseFixture {
  PrivatePulseServer server;
  QTemporaryDir assets;
  Observable<CacheState> cacheState{CacheState{}};
  FakeTimerSource timers;
  QStringList notices;
  PulseAudioOutput* output = nullptr;
  std::shared_ptr<MixerAudioEngine> engine;
  std::unique_ptr<SoundHandler> handler;

  PulseFixture() {
    // Keys A, B, C of a multi pack: 10 ms of 100, 200 and 400, so every sum tells who sounded.
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i)
      writeWav(assets.path() + QString("/assets/sounds/p/%1.wav").arg(names[i]),
               std::vector<std::int16_t>(soundFrames, std::int16_t(100 << i)));
    writeText(assets.path() + "/assets/sounds/p/config.json",
              R"({"id":"p","name":"P","key_define_type":"multi","includes_numpad":false,"sound":"",
                  "defines":{"30":"a.wav","48":"b.wav","46":"c.wav"}})");
  }

  bool open(std::chrono::milliseconds restAfter = 300ms, std::chrono::milliseconds earlyWake = 1000ms) {
    if (!server.start()) return false;
    PulseAudioOutput::Config config;
    config.earlyWakeMs = int(earlyWake.count());
    config.server = server.address().toStdString();
    config.notice = [this](const std::string& line) {
      QMetaObject::invokeMethod(QCoreApplication::instance(),
                                [this, l = QString::fromStdString(line)] { notices << l; });
    };
    config.retryMs = 100;
    auto out = std::make_unique<PulseAudioOutput>(config);
    output = out.get();
    AudioEngineOptions options;
    options.restAfter = restAfter;
    engine = std::make_shared<MixerAudioEngine>(std::move(out), options);
    handler = std::make_unique<SoundHandler>(engine, cacheState, timers, SoundAssetDir(assets.path()));
    handler->init();
    runTaskFor(handler->loadConfig("assets/sounds/p/config.json"));
    CacheState s;
    s.sound_volume = 2.0;
    cacheState.set(s, true);
    return engine->isInitialised();
  }

  void press(std::initializer_list<KeyCode> keys) {
    for (KeyCode k : keys) runTaskFor(handler->playKey(k));
  }
  // What the server says of its sink inputs, and the null sink's configured latency in µs.
  QString pactl(const QStringList& args) const {
    QProcess p;
    p.start("pactl", QStringList{"-s", server.address()} + args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  qint64 sinkLatencyUs() const {
    const auto m = QRegularExpression("configured (\\d+) usec").match(pactl({"list", "sinks"}));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
  }
  // Waits until the output rests again after everything it was given has played.
  bool restsAgain(std::uint64_t after) {
    return QTest::qWaitFor([&] { return output->restCount() > after && output->resting(); }, 10000);
  }
};

}  // namespace

class TestPulseOutput : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty() || QStandardPaths::findExecutable("parec").isEmpty())
      QFAIL("pulseaudio and parec are needed (scripts/install-deps.sh installs them)");
  }

  // Each round presses its keys while the output rests, in one go, so the later keys of a round
  // are posted while its stream opens; two rounds must then be heard whole and at volume 2. (A
  // busy machine may make the stream run dry for a moment: that inserts silence and loses nothing,
  // so the check is on every sample's value and their sum, not on one unbroken run.)
  void keysWhileRestingAreHeardWhole_data() {
    QTest::addColumn<QList<KeyCode>>("keys");
    QTest::addColumn<bool>("early");  // the hook has woken the output just before
    const QList<KeyCode> abc{KeyCode::KeyA, KeyCode::KeyB, KeyCode::KeyC};
    QTest::newRow("first key after the rest") << QList<KeyCode>{KeyCode::KeyA} << false;
    QTest::newRow("three keys while it wakes") << abc << false;
    QTest::newRow("a repeated key while it wakes") << QList<KeyCode>{KeyCode::KeyC, KeyCode::KeyC} << false;
    QTest::newRow("first key after an early wake") << QList<KeyCode>{KeyCode::KeyA} << true;
    QTest::newRow("three keys after an early wake") << abc << true;
  }
  void keysWhileRestingAreHeardWhole() {
    QFETCH(QList<KeyCode>, keys);
    QFETCH(bool, early);
    PulseFixture fx;
    QVERIFY2(fx.open(), "the private sound server did not start");
    QVERIFY(fx.restsAgain(0));
    QVERIFY(fx.server.startRecording());

    for (int round = 0; round < 2; ++round) {
      const std::uint64_t rests = fx.output->restCount();
      QVERIFY(fx.output->resting());
      if (early) fx.engine->wakeEarly();
      for (KeyCode k : keys) fx.press({k});
      QVERIFY2(fx.restsAgain(rests), "the output did not rest again after the keys had played");
    }
    QTest::qWait(100);  // the recorder's own latency
    const auto recording = fx.server.stopRecording();
    QList<int> levels;
    long long perRound = 0;
    for (KeyCode k : keys) {
      levels << 2 * (k == KeyCode::KeyA ? 100 : k == KeyCode::KeyB ? 200 : 400);
      perRound += 2LL * soundFrames * levels.back();
    }
    const Heard heard = hear(recording, levels);
    QVERIFY2(heard.clean, qPrintable(describe(recording)));
    QVERIFY2(heard.total == 2 * perRound, qPrintable(describe(recording)));
  }

  // Woken ahead of a key, the stream starts but hands the server nothing until the key's sound is
  // there, so the sound is the first thing it plays; with no key after it, the output rests again.
  void anEarlyWakeWaitsForItsKey() {
    PulseFixture fx;
    QVERIFY2(fx.open(), "the private sound server did not start");
    QVERIFY(fx.restsAgain(0));
    QVERIFY(fx.server.startRecording());
    const std::uint64_t mixed = fx.output->mixedFrames();
    const auto uncorked = [&] { return fx.pactl({"list", "sink-inputs"}).contains("Corked: no"); };

    std::uint64_t rests = fx.output->restCount();
    fx.engine->wakeEarly();
    QTRY_VERIFY_WITH_TIMEOUT(uncorked(), 2000);
    QVERIFY2(fx.restsAgain(rests), "no key came, yet the output did not rest again");
    QVERIFY(fx.pactl({"list", "sink-inputs"}).contains("Corked: yes"));
    QCOMPARE(fx.output->mixedFrames(), mixed);

    rests = fx.output->restCount();
    fx.engine->wakeEarly();
    QTRY_VERIFY_WITH_TIMEOUT(uncorked(), 2000);
    QTest::qWait(50);  // the server's request for the short buffer has come, and waits
    QVERIFY2(!fx.output->resting(), "the early wake ended before the key came");
    QCOMPARE(fx.output->mixedFrames(), mixed);
    fx.press({KeyCode::KeyA});
    QVERIFY(fx.restsAgain(rests));
    QVERIFY(fx.output->mixedFrames() > mixed);

    QTest::qWait(100);  // the recorder's own latency
    const auto recording = fx.server.stopRecording();
    const Heard heard = hear(recording, {200});
    QVERIFY2(heard.clean, qPrintable(describe(recording)));
    QVERIFY2(heard.total == 2LL * soundFrames * 200, qPrintable(describe(recording)));
  }

  // The output the application gets (whichever of PulseAudio and SDL answers) passes an early wake
  // on to the stream it chose.
  void theSystemOutputWakesEarly() {
    PrivatePulseServer server;
    QVERIFY2(server.start(), "the private sound server did not start");
    qunsetenv("SDL_AUDIODRIVER");
    qputenv("PULSE_SERVER", server.address().toLocal8Bit());
    auto engine = std::dynamic_pointer_cast<MixerAudioEngine>(createAudioEngine());
    engine->init();
    QTRY_VERIFY_WITH_TIMEOUT(engine->isInitialised(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(engine->output().resting(), 10000);
    engine->wakeEarly();
    QVERIFY(!engine->output().resting());
    qunsetenv("PULSE_SERVER");
  }

  // A key that comes just as the output rests meets the old stream still going, or the resting
  // stream before the server has asked it for anything: either way it is heard whole. Each round
  // races the rest by pressing the moment it is decided; here about half the rounds meet the
  // resting stream not yet filled, so twelve rounds meet both cases.
  void aKeyAsItRestsIsHeardWhole() {
    PulseFixture fx;
    QVERIFY2(fx.open(), "the private sound server did not start");
    QVERIFY(fx.restsAgain(0));
    QVERIFY(fx.server.startRecording());
    constexpr int rounds = 12;
    for (int round = 0; round < rounds; ++round) {
      const std::uint64_t rests = fx.output->restCount();
      fx.press({KeyCode::KeyC});
      QElapsedTimer waited;
      waited.start();
      while (fx.output->restCount() == rests && waited.elapsed() < 10000) {
      }
      fx.press({KeyCode::KeyA});
      QVERIFY2(fx.restsAgain(rests + 1), "the output did not rest again after the keys had played");
    }
    QTest::qWait(100);
    const auto recording = fx.server.stopRecording();
    const Heard heard = hear(recording, {800, 200});
    QVERIFY2(heard.clean, qPrintable(describe(recording)));
    QVERIFY2(heard.total == rounds * 2LL * soundFrames * (800 + 200), qPrintable(describe(recording)));
  }

  // Resting costs the server nothing: the stream waits corked and lets the sink sleep as long as it
  // can (this null sink goes up to 50 ms; merely corked, the stream would hold it at about 1 ms);
  // while keys sound, the sink runs at the stream's short latency. At start and after a key.
  void aRestingStreamLetsTheSinkSleep() {
    PulseFixture fx;
    QVERIFY2(fx.open(3s), "the private sound server did not start");
    for (int round = 0; round < 2; ++round) {
      const std::uint64_t rests = fx.output->restCount();
      QVERIFY(fx.restsAgain(round == 0 ? 0 : rests));
      QTRY_VERIFY2_WITH_TIMEOUT(fx.sinkLatencyUs() >= 40'000, qPrintable(fx.pactl({"list", "sinks"})), 10000);
      const QString inputs = fx.pactl({"list", "sink-inputs"});
      QCOMPARE(inputs.count("Sink Input #"), 1);
      QVERIFY2(inputs.contains("Corked: yes"), qPrintable(inputs));

      fx.press({KeyCode::KeyA});
      // The output rests only 3 s after the key, so this sees the stream playing.
      QTRY_VERIFY_WITH_TIMEOUT(fx.pactl({"list", "sink-inputs"}).contains("Corked: no"), 2000);
      const qint64 playing = fx.sinkLatencyUs();
      QVERIFY2(playing > 0 && playing <= 10'000, qPrintable(QString::number(playing)));
      QVERIFY(!fx.output->resting());
    }
  }

  // The server ends (as a restart does): the player goes on, a line says why the sounds stopped,
  // and once the server is back the stream returns by itself and keys are heard again.
  void aServerRestartStopsAndBringsBackTheSounds() {
    PulseFixture fx;
    QVERIFY2(fx.open(), "the private sound server did not start");
    QVERIFY(fx.output->connected());

    fx.server.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!fx.output->connected(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(fx.notices.size(), 1, 10000);
    QVERIFY2(fx.notices[0].startsWith("Sounds stopped: the sound server went away"), qPrintable(fx.notices[0]));
    QCOMPARE(fx.output->lossCount(), std::uint64_t(1));

    // Keys typed while the server is away are not heard later, all at once.
    for (int i = 0; i < 50; ++i) fx.press({KeyCode::KeyA, KeyCode::KeyB});
    QTest::qWait(300);

    QVERIFY(fx.server.start());
    QTRY_VERIFY_WITH_TIMEOUT(fx.output->connected(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(fx.notices.size(), 2, 10000);
    QCOMPARE(fx.notices[1], QString("Sounds are back: the sound server is reachable again"));
    QVERIFY(fx.server.startRecording());
    QTRY_VERIFY_WITH_TIMEOUT(fx.output->resting(), 10000);

    const std::uint64_t rests = fx.output->restCount();
    fx.press({KeyCode::KeyC});
    QVERIFY(fx.restsAgain(rests));
    QTest::qWait(100);
    const auto recording = fx.server.stopRecording();
    const Heard heard = hear(recording, {800});
    QVERIFY2(heard.clean, qPrintable(describe(recording)));
    QVERIFY2(heard.total == 2LL * soundFrames * 800, qPrintable(describe(recording)));
  }
};

QTEST_GUILESS_MAIN(TestPulseOutput)
#include "test_pulse_output.moc"
