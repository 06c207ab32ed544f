#pragma once
// Helpers for the sound tests: an audio output that a test renders by hand, and sound packs of
// known samples written into a temporary asset directory.

#include <sndfile.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/mixer_audio_engine.h"
#include "run_task.h"

// Opens at once (or fails, for engines that must not start); the test pulls the frames.
class ManualAudioOutput final : public AudioOutput {
 public:
  explicit ManualAudioOutput(bool works = true) : works_(works) {}
  bool open(AudioMixer&, const AudioEngineOptions&) override { return works_; }
  void close() override {}

 private:
  bool works_;
};

// Renders `frames` stereo frames and returns them interleaved.
inline std::vector<std::int16_t> renderFrames(AudioMixer& mixer, int frames) {
  std::vector<std::int16_t> out(std::size_t(frames) * 2, std::int16_t(0x5555));
  mixer.render(out.data(), frames);
  return out;
}

// A 16-bit mono WAV at 48 kHz with the given samples.
inline void writeWav(const QString& file, const std::vector<std::int16_t>& samples, int rate = 48000) {
  QDir().mkpath(QFileInfo(file).path());
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(file.toLocal8Bit().constData(), SFM_WRITE, &info);
  if (!f) qFatal("cannot write %s", qPrintable(file));
  sf_writef_short(f, samples.data(), sf_count_t(samples.size()));
  sf_close(f);
}

inline std::vector<std::int16_t> makeSamples(std::size_t count, const std::function<std::int16_t(std::size_t)>& fn) {
  std::vector<std::int16_t> s(count);
  for (std::size_t i = 0; i < count; ++i) s[i] = fn(i);
  return s;
}

inline void writeText(const QString& file, const std::string& text) {
  QDir().mkpath(QFileInfo(file).path());
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(file));
  f.write(text.data(), qint64(text.size()));
}

// Two multi packs under `soundsDir`: "a" defines A and B, "b" only A (B is null). Each file holds
// one constant value: a/a 111, a/b 222, b/a 333.
inline void writeSwitchPacks(const QString& soundsDir) {
  writeWav(soundsDir + "/a/a.wav", std::vector<std::int16_t>(480, 111));
  writeWav(soundsDir + "/a/b.wav", std::vector<std::int16_t>(480, 222));
  writeText(soundsDir + "/a/config.json",
            R"({"id":"a","name":"A","key_define_type":"multi","includes_numpad":false,"sound":"",
                "defines":{"30":"a.wav","48":"b.wav"}})");
  writeWav(soundsDir + "/b/a.wav", std::vector<std::int16_t>(480, 333));
  writeText(soundsDir + "/b/config.json",
            R"({"id":"b","name":"B","key_define_type":"multi","includes_numpad":false,"sound":"",
                "defines":{"30":"a.wav","48":null}})");
}

// Non-zero stretches of a stereo recording, split where the value changes ("200x480 …"), for messages.
inline QString describe(const std::vector<std::int16_t>& stereo) {
  QStringList parts;
  std::int16_t last = 0;
  long count = 0;
  auto flush = [&] {
    if (last != 0) parts << QString("%1x%2").arg(last).arg(count);
  };
  for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
    if (stereo[i] != last) {
      flush();
      last = stereo[i];
      count = 0;
    }
    ++count;
  }
  flush();
  return parts.join(' ');
}

// What a recording holds: the sum of all its samples, and whether every frame is a sum of some of
// the key sounds' levels with both channels equal (so no sound was cut, scaled wrong or mangled).
struct Heard {
  long long total = 0;
  bool clean = true;
};

inline Heard hear(const std::vector<std::int16_t>& stereo, const QList<int>& levels) {
  Heard h;
  for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
    const int v = stereo[i];
    h.total += 2LL * v;
    bool fits = stereo[i + 1] == v;
    if (fits && v != 0) {
      fits = false;
      for (int subset = 1; subset < (1 << levels.size()) && !fits; ++subset) {
        int sum = 0;
        for (int k = 0; k < levels.size(); ++k)
          if (subset & (1 << k)) sum += levels[k];
        fits = sum == v;
      }
    }
    h.clean = h.clean && fits;
  }
  return h;
}
