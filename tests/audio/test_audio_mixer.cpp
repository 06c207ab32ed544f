// The mixer without a device: what it renders, sample for sample.

#include <QtTest>
#include <cmath>
#include <thread>

#include "audio/audio_mixer.h"
#include "audio/audio_rest.h"
#include "audio/sound_decoder.h"
#include "sound_test_support.h"

namespace {

// A mono ramp with positive and negative samples and no zero.
SoundData ramp(int frames) {
  SoundData d;
  d.channels = 1;
  d.samples = makeSamples(std::size_t(frames),
                          [](std::size_t i) { return std::int16_t(int(i % 2 ? 1 : -1) * int(100 + i * 7)); });
  return d;
}

MixerCommand play(std::uint32_t handle, const SoundData& data, float volume, bool paused = false) {
  MixerCommand c;
  c.type = MixerCommand::play;
  c.handle = handle;
  c.data = &data;
  c.volume = volume;
  c.paused = paused;
  return c;
}

MixerCommand command(MixerCommand::Type type, std::uint32_t handle, std::int64_t frame = 0, bool paused = false) {
  MixerCommand c;
  c.type = type;
  c.handle = handle;
  c.frame = frame;
  c.paused = paused;
  return c;
}

std::int16_t expected(double v) { return std::int16_t(std::lrint(std::clamp(v, -32768.0, 32767.0))); }

// Compares both channels of `out` from frame `from` with `fn(frame)`.
void compareFrames(const std::vector<std::int16_t>& out, int from, int count,
                   const std::function<std::int16_t(int)>& fn) {
  for (int f = from; f < from + count; ++f)
    for (int ch = 0; ch < 2; ++ch)
      if (out[std::size_t(f * 2 + ch)] != fn(f))
        QFAIL(qPrintable(QString("frame %1 channel %2: %3, expected %4")
                             .arg(f)
                             .arg(ch)
                             .arg(out[std::size_t(f * 2 + ch)])
                             .arg(fn(f))));
}

}  // namespace

class TestAudioMixer : public QObject {
  Q_OBJECT

 private slots:
  void volume_data() {
    QTest::addColumn<float>("volume");
    QTest::newRow("as recorded") << 1.0f;
    QTest::newRow("silent") << 0.0f;
    QTest::newRow("two and a half times") << 2.5f;
    QTest::newRow("ten times, clamped") << 10.0f;
    QTest::newRow("above the top is ten") << 40.0f;
  }
  void volume() {
    QFETCH(float, volume);
    const SoundData s = ramp(5000);
    AudioMixer mixer(2, 48000, 8);
    mixer.post(play(1, s, volume));
    const auto out = renderFrames(mixer, 6000);
    const double factor = std::min(volume, 10.0f);
    compareFrames(out, 0, 5000, [&](int f) { return expected(s.samples[std::size_t(f)] * factor); });
    compareFrames(out, 5000, 1000, [](int) { return std::int16_t(0); });  // the voice ended with its sound
    QCOMPARE(mixer.activeVoices(), 0);
  }

  void overlappingVoicesSumAndSaturate() {
    const SoundData s = ramp(4000);
    AudioMixer mixer(2, 48000, 8);
    mixer.post(play(1, s, 1.0f));
    auto first = renderFrames(mixer, 1000);
    mixer.post(play(2, s, 6.0f));
    const auto out = renderFrames(mixer, 3000);
    compareFrames(out, 0, 3000, [&](int f) {
      return expected(double(s.samples[std::size_t(f + 1000)]) + 6.0 * s.samples[std::size_t(f)]);
    });
    // Loud sums stay at the edges of the range instead of wrapping round.
    bool clampedHigh = false, clampedLow = false;
    for (auto v : out) {
      clampedHigh |= v == 32767;
      clampedLow |= v == -32768;
    }
    QVERIFY(clampedHigh && clampedLow);
  }

  void seekPauseStop() {
    const SoundData s = ramp(10000);
    AudioMixer mixer(2, 48000, 8);
    // Started paused and moved before it is let go: the first sample heard is the sought one.
    mixer.post(play(7, s, 1.0f, true));
    mixer.post(command(MixerCommand::seek, 7, 4000));
    compareFrames(renderFrames(mixer, 500), 0, 500, [](int) { return std::int16_t(0); });
    mixer.post(command(MixerCommand::setPause, 7, 0, false));
    compareFrames(renderFrames(mixer, 300), 0, 300, [&](int f) { return s.samples[std::size_t(4000 + f)]; });
    // Paused: silent, and it resumes where it stopped.
    mixer.post(command(MixerCommand::setPause, 7, 0, true));
    compareFrames(renderFrames(mixer, 200), 0, 200, [](int) { return std::int16_t(0); });
    mixer.post(command(MixerCommand::setPause, 7, 0, false));
    compareFrames(renderFrames(mixer, 100), 0, 100, [&](int f) { return s.samples[std::size_t(4300 + f)]; });
    // Seeking past the end ends the voice.
    mixer.post(command(MixerCommand::seek, 7, 999999));
    compareFrames(renderFrames(mixer, 50), 0, 50, [](int) { return std::int16_t(0); });
    QCOMPARE(mixer.activeVoices(), 0);

    mixer.post(play(8, s, 1.0f));
    mixer.post(play(9, s, 2.0f));
    renderFrames(mixer, 10);
    mixer.post(command(MixerCommand::stop, 9));
    compareFrames(renderFrames(mixer, 100), 0, 100, [&](int f) { return s.samples[std::size_t(10 + f)]; });
    mixer.post(command(MixerCommand::stopAll, 0));
    compareFrames(renderFrames(mixer, 100), 0, 100, [](int) { return std::int16_t(0); });
    QCOMPARE(mixer.appliedCount(), mixer.postedCount());
  }

  void stereoSourcesKeepTheirChannels() {
    SoundData s;
    s.channels = 2;
    s.samples = {100, -200, 300, -400};
    AudioMixer mixer(2, 48000, 4);
    mixer.post(play(1, s, 2.0f));
    const auto out = renderFrames(mixer, 3);
    QCOMPARE(out, (std::vector<std::int16_t>{200, -400, 600, -800, 0, 0}));
  }

  void theOldestVoiceGivesWay() {
    const SoundData a = ramp(1000);
    SoundData b;
    b.samples = std::vector<std::int16_t>(1000, 1);
    AudioMixer mixer(2, 48000, 2);
    mixer.post(play(1, a, 1.0f));
    mixer.post(play(2, b, 1.0f));
    mixer.post(play(3, b, 1.0f));  // takes the place of voice 1
    const auto out = renderFrames(mixer, 10);
    compareFrames(out, 0, 10, [](int) { return std::int16_t(2); });
  }

  // Watched from another thread while a period is mixed, a new onset comes with that period's
  // voice count and onset time, never the figures from before it.
  void anOnsetIsSeenWithItsPeriodsFigures() {
    const SoundData s = ramp(48000 * 20);
    for (int round = 0; round < 5; ++round) {
      AudioMixer mixer(2, 48000, 8);
      mixer.post(play(1, s, 1.0f));
      std::vector<std::int16_t> out(std::size_t(48000 * 10) * 2);
      const auto before = std::chrono::steady_clock::now();
      std::thread audio([&] { mixer.render(out.data(), 48000 * 10); });
      while (mixer.onsetCount() == 0) {
      }
      const int active = mixer.activeVoices();
      const std::int64_t at = mixer.lastOnsetNs();
      audio.join();
      QCOMPARE(active, 1);
      QVERIFY(at >= std::chrono::duration_cast<std::chrono::nanoseconds>(before.time_since_epoch()).count());
    }
  }

  // The rest and an early wake between the output's thread and the event loop: exactly one side
  // starts the output, an early wake waits for the command that follows it, and one that no command
  // followed rests again, unless a command came in the meantime.
  void restAndEarlyWake() {
    using Wake = AudioRest::Wake;
    AudioMixer mixer(2, 48000, 4);
    const SoundData data = ramp(8);
    std::int16_t out[16];
    AudioRest rest(100);

    QVERIFY(!rest.wakeEarly());  // awake: nothing to start
    QVERIFY(rest.shouldRest(mixer, 100));
    QVERIFY(rest.resting());
    QVERIFY(rest.wakeEarly());
    QVERIFY(!rest.wakeEarly());  // only the first call starts it
    QVERIFY(rest.waitingForCommand() && !rest.resting());
    QVERIFY(mixer.post(play(1, data, 1.0f)));
    QCOMPARE(rest.takeWake(), Wake::arrived);
    QCOMPARE(rest.takeWake(), Wake::none);
    QVERIFY(!rest.waitingForCommand());
    mixer.render(out, 8);

    // No command after the early wake: back to rest; the next command starts the output.
    QVERIFY(rest.restNow(mixer));
    QCOMPARE(rest.restCount(), std::uint64_t(2));
    QVERIFY(rest.wakeEarly());
    QVERIFY(rest.giveUpEarlyWake(mixer));
    QVERIFY(rest.resting());
    QCOMPARE(rest.restCount(), std::uint64_t(3));
    QVERIFY(mixer.post(command(MixerCommand::stop, 1)));
    QCOMPARE(rest.takeWake(), Wake::start);
    mixer.render(out, 8);

    // A command posted as the early wake ends, before its own wake was taken: the output stays
    // awake, and the command's wake has nothing left to start.
    QVERIFY(rest.restNow(mixer));
    QVERIFY(rest.wakeEarly());
    QVERIFY(mixer.post(command(MixerCommand::stop, 1)));
    QVERIFY(!rest.giveUpEarlyWake(mixer));
    QVERIFY(!rest.resting() && !rest.waitingForCommand());
    QCOMPARE(rest.takeWake(), Wake::none);
    QCOMPARE(rest.restCount(), std::uint64_t(4));

    // Its wake taken first, the command keeps the output awake.
    mixer.render(out, 8);
    QVERIFY(rest.restNow(mixer));
    QVERIFY(rest.wakeEarly());
    QVERIFY(mixer.post(command(MixerCommand::stop, 1)));
    QCOMPARE(rest.takeWake(), Wake::arrived);
    QVERIFY(!rest.giveUpEarlyWake(mixer));
    QVERIFY(!rest.resting());
  }

  // Files are decoded whole, at the mixer's rate, with at most two channels.
  void decoding_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QList<int>>("samples");
    QTest::addColumn<int>("decodedChannels");
    QTest::addColumn<QList<int>>("decoded");
    QTest::newRow("16-bit at 48 kHz, unchanged") << 48000 << 1 << QList<int>{-32768, -1, 0, 1, 32767} << 1
                                                 << QList<int>{-32768, -1, 0, 1, 32767};
    QTest::newRow("24 kHz, interpolated") << 24000 << 1 << QList<int>{0, 1000, 2000, -2000} << 1
                                          << QList<int>{0, 500, 1000, 1500, 2000, 0, -2000};
    QTest::newRow("stereo") << 48000 << 2 << QList<int>{1, 2, 3, 4} << 2 << QList<int>{1, 2, 3, 4};
    QTest::newRow("four channels, the first two kept") << 48000 << 4 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << 2
                                                       << QList<int>{1, 2, 5, 6};
    QTest::newRow("8 kHz, the lowest rate") << 8000 << 1 << QList<int>{0, 600} << 1
                                            << QList<int>{0, 100, 200, 300, 400, 500, 600};
    QTest::newRow("384 kHz, the highest rate") << 384000 << 1
                                               << QList<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130,
                                                             140, 150, 160}
                                               << 1 << QList<int>{0, 80, 160};
    // More than one read of the file: the interpolation carries across chunk boundaries.
    QList<int> longRamp, longRampAt48;
    for (int i = 0; i < 10001; ++i) longRamp << i;
    for (int i = 0; i <= 20000; ++i) longRampAt48 << int(std::lrint(i / 2.0));
    QTest::newRow("24 kHz over several reads") << 24000 << 1 << longRamp << 1 << longRampAt48;
    // At the mixer's rate but not plain 16-bit stereo: converted frame by frame, across reads.
    QList<int> fourChannels, firstTwo;
    for (int i = 0; i < 10001; ++i) {
      fourChannels << i << -i << 7 << 8;
      firstTwo << i << -i;
    }
    QTest::newRow("48 kHz, four channels, over several reads") << 48000 << 4 << fourChannels << 2 << firstTwo;
  }
  void decoding() {
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(QList<int>, samples);
    QFETCH(int, decodedChannels);
    QFETCH(QList<int>, decoded);
    QTemporaryDir dir;
    const QString file = dir.path() + "/s.wav";
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(file.toLocal8Bit().constData(), SFM_WRITE, &info);
    std::vector<std::int16_t> raw(samples.begin(), samples.end());
    sf_writef_short(f, raw.data(), sf_count_t(raw.size()) / channels);
    sf_close(f);

    const DecodedSound d = decodeSoundFile(file, 48000);
    QVERIFY(d.data);
    QCOMPARE(d.data->channels, decodedChannels);
    QCOMPARE(QList<int>(d.data->samples.begin(), d.data->samples.end()), decoded);
  }

  // Damaged or hostile files: refused or read only as far as their data goes, never trusting a
  // header, and never throwing (decoding runs on a worker thread).
  void badFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");      // part of the failure; empty when the file may decode
    QTest::addColumn<qint64>("minFrames");   // 0: it may also fail
    QTest::addColumn<qint64>("maxFrames");
    QTest::newRow("WAV claiming 1 Hz") << "wav-1hz" << "sample rate 1 Hz" << qint64(0) << qint64(0);
    QTest::newRow("WAV at 7999 Hz") << "wav-7999" << "sample rate 7999 Hz" << qint64(0) << qint64(0);
    QTest::newRow("WAV at 400 kHz") << "wav-400k" << "sample rate 400000 Hz" << qint64(0) << qint64(0);
    QTest::newRow("WAV longer than five minutes") << "wav-long" << "longer than 300 seconds" << qint64(0) << qint64(0);
    // What the file holds is read, not what its header claims.
    QTest::newRow("FLAC claiming 2^35 frames") << "flac-huge" << "" << qint64(4800) << qint64(4800);
    QTest::newRow("Ogg claiming 2^33 frames") << "ogg-huge" << "" << qint64(4800) << qint64(4800 + 8192);
    QTest::newRow("truncated Ogg") << "ogg-truncated" << "" << qint64(0) << qint64(48000);
  }
  void badFiles() {
    QFETCH(QString, kind);
    QFETCH(QString, error);
    QFETCH(qint64, minFrames);
    QFETCH(qint64, maxFrames);
    QTemporaryDir dir;
    const QString file = dir.path() + "/bad";
    writeBadSoundFile(file, kind);
    DecodedSound d;
    try {
      d = decodeSoundFile(file, 48000);
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    if (!error.isEmpty()) {
      QVERIFY(!d.data);
      QVERIFY2(QString::fromStdString(d.error).contains(error), d.error.c_str());
      return;
    }
    if (minFrames > 0) QVERIFY2(d.data, d.error.c_str());
    if (d.data) {
      QVERIFY2(d.data->frames() >= minFrames, qPrintable(QString::number(d.data->frames())));
      QVERIFY2(d.data->frames() <= maxFrames, qPrintable(QString::number(d.data->frames())));
    }
  }

  void decodingAMissingFileFails() {
    const DecodedSound d = decodeSoundFile("/nonexistent/k.ogg", 48000);
    QVERIFY(!d.data);
    QVERIFY(d.error.find("/nonexistent/k.ogg") != std::string::npos);
  }
};

QTEST_GUILESS_MAIN(TestAudioMixer)
#include "test_audio_mixer.moc"
