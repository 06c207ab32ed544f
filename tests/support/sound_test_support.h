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
#include <cmath>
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

// Writes `frames` frames of a 440 Hz tone in the given libsndfile format.
inline void writeTone(const QString& file, int format, int rate, sf_count_t frames) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = format;
  SNDFILE* f = sf_open(file.toLocal8Bit().constData(), SFM_WRITE, &info);
  if (!f) qFatal("cannot write %s: %s", qPrintable(file), sf_strerror(nullptr));
  std::vector<float> tone(static_cast<std::size_t>(frames));
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * float(std::sin(double(i) * 440.0 * 6.283185 / rate));
  sf_writef_float(f, tone.data(), frames);
  sf_close(f);
}

// The CRC of an Ogg page (polynomial 0x04c11db7, no reflection), computed with its CRC field zero.
inline std::uint32_t oggCrc(const QByteArray& page) {
  std::uint32_t crc = 0;
  for (char byte : page) {
    std::uint32_t r = ((crc >> 24) ^ std::uint8_t(byte)) << 24;
    for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
    crc = (crc << 8) ^ r;
  }
  return crc;
}

// Damaged and hostile sound files for the decoder:
//   wav-1hz        a WAV whose header claims 1 Hz
//   wav-7999       a WAV just below the lowest accepted rate; wav-400k above the highest
//   wav-long       a WAV of 301 seconds
//   flac-huge      4800 frames at 48 kHz whose STREAMINFO claims 2^35 frames
//   ogg-huge       4800 frames of Vorbis whose last page claims granule 2^33 (with a valid CRC)
//   ogg-truncated  one second of Vorbis cut off in the middle
inline void writeBadSoundFile(const QString& file, const QString& kind) {
  auto patch = [&](const std::function<void(QByteArray&)>& change) {
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite)) qFatal("cannot open %s", qPrintable(file));
    QByteArray bytes = f.readAll();
    change(bytes);
    f.resize(0);
    f.seek(0);
    f.write(bytes);
  };
  const int wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  const int vorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  if (kind == "wav-1hz") {
    writeTone(file, wav, 8000, 100);
    patch([](QByteArray& b) {
      const char rate[4] = {1, 0, 0, 0}, byteRate[4] = {2, 0, 0, 0};
      b.replace(24, 4, rate, 4);
      b.replace(28, 4, byteRate, 4);
    });
  } else if (kind == "wav-7999") {
    writeTone(file, wav, 7999, 100);
  } else if (kind == "wav-400k") {
    writeTone(file, wav, 400000, 100);
  } else if (kind == "wav-long") {
    writeTone(file, wav, 8000, sf_count_t(8000) * 301);
  } else if (kind == "flac-huge") {
    writeTone(file, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 4800);
    // STREAMINFO follows "fLaC" and its 4-byte block header; the 36-bit total sample count
    // fills the low 4 bits of its byte 13 and bytes 14 to 17.
    patch([](QByteArray& b) {
      b[4 + 4 + 13] = char((std::uint8_t(b[4 + 4 + 13]) & 0xF0) | 0x8);
      for (int i = 14; i < 18; ++i) b[4 + 4 + i] = 0;
    });
  } else if (kind == "ogg-huge") {
    writeTone(file, vorbis, 48000, 4800);
    patch([](QByteArray& b) {
      const qsizetype at = b.lastIndexOf("OggS");
      const int segments = std::uint8_t(b[at + 26]);
      qsizetype length = 27 + segments;
      for (int i = 0; i < segments; ++i) length += std::uint8_t(b[at + 27 + i]);
      const std::uint64_t granule = std::uint64_t(1) << 33;
      for (int i = 0; i < 8; ++i) b[at + 6 + i] = char((granule >> (8 * i)) & 0xFF);
      for (int i = 0; i < 4; ++i) b[at + 22 + i] = 0;
      const std::uint32_t crc = oggCrc(b.mid(at, length));
      for (int i = 0; i < 4; ++i) b[at + 22 + i] = char((crc >> (8 * i)) & 0xFF);
    });
  } else if (kind == "ogg-truncated") {
    writeTone(file, vorbis, 48000, 48000);
    patch([](QByteArray& b) { b.truncate(b.size() / 2); });
  } else {
    qFatal("unknown bad sound file %s", qPrintable(kind));
  }
}
