#pragma once
// Helpers for the sound tests: an audio output that a test renders by hand, and sound packs of
// known samples written into a temporary asset directory.

#include <sndfile.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/mixer_audio_engine.h"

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

// Runs the event loop until the task has finished; rethrows its failure. (QCoro::waitFor never
// returns when the task throws.)
template <typename T>
T waitTask(QCoro::Task<T> task) {
  std::exception_ptr error;
  bool done = false;
  if constexpr (std::is_void_v<T>) {
    auto runner = [&]() -> QCoro::Task<> {
      try {
        co_await task;
      } catch (...) {
        error = std::current_exception();
      }
      done = true;
    };
    auto running = runner();
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (error) std::rethrow_exception(error);
  } else {
    std::optional<T> result;
    auto runner = [&]() -> QCoro::Task<> {
      try {
        result = co_await task;
      } catch (...) {
        error = std::current_exception();
      }
      done = true;
    };
    auto running = runner();
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (error) std::rethrow_exception(error);
    return std::move(*result);
  }
}
