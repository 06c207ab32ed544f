#pragma once
// Helpers for the sound tests: an audio output that a test renders by hand, and sound packs of
// known samples written into a temporary asset directory.

#include <sndfile.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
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
