#include "audio/sound_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <vector>

namespace {

struct SndFileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

std::int16_t toSample(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int16_t>(std::lrint(std::clamp(v * 32768.0f, -32768.0f, 32767.0f)));
}

// Frames are read this many at a time, until the data ends: a header's frame count is never
// trusted, since a damaged or hostile file can claim anything.
constexpr sf_count_t chunkFrames = 4096;

// Takes decoded frames of at most two channels and writes them at the mixer's rate, with linear
// interpolation when the rates differ, one chunk at a time.
class Resampler {
 public:
  Resampler(int inRate, int outRate, int channels, std::int64_t maxOutFrames, SoundData& out)
      : step_(double(inRate) / double(outRate)), channels_(channels), maxOutFrames_(maxOutFrames), out_(out) {}

  // `frames` frames of `channels_` interleaved samples. False once the output would pass its cap.
  bool push(const float* frames, std::int64_t count) {
    if (count <= 0) return true;
    auto at = [&](std::int64_t global, int ch) {
      return global < base_ ? last_[ch] : frames[(global - base_) * channels_ + ch];
    };
    for (;;) {
      const double pos = double(next_) * step_;
      const auto i = std::int64_t(pos);
      if (i + 1 >= base_ + count) break;  // its right neighbour is still to come
      if (!put([&](int ch) { return at(i, ch) + (at(i + 1, ch) - at(i, ch)) * float(pos - double(i)); })) return false;
    }
    for (int ch = 0; ch < channels_; ++ch) last_[ch] = frames[(count - 1) * channels_ + ch];
    base_ += count;
    return true;
  }

  // The data has ended: the frames that fall on the last input frame itself.
  bool finish() {
    if (base_ == 0) return true;
    while (double(next_) * step_ <= double(base_ - 1))
      if (!put([&](int ch) { return last_[ch]; })) return false;
    return true;
  }

 private:
  template <typename Sample>
  bool put(Sample sample) {
    if (next_ >= maxOutFrames_) return false;
    for (int ch = 0; ch < channels_; ++ch) out_.samples.push_back(toSample(sample(ch)));
    ++next_;
    return true;
  }

  double step_;
  int channels_;
  std::int64_t maxOutFrames_;
  SoundData& out_;
  std::int64_t base_ = 0;  // input frames before the current chunk
  std::int64_t next_ = 0;  // output frames written
  float last_[2] = {0, 0};
};

DecodedSound decode(const QString& path, int sampleRate) {
  const std::string name = path.toStdString();
  auto failed = [&](const std::string& why) { return DecodedSound{nullptr, "Unable to decode " + name + ": " + why}; };

  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open(path.toLocal8Bit().constData(), SFM_READ, &info));
  if (!file) return failed(sf_strerror(nullptr));
  if (info.channels < 1 || info.channels > maxSoundChannels) return failed("unsupported channel count");
  if (info.samplerate < minSoundSampleRate || info.samplerate > maxSoundSampleRate)
    return failed("sample rate " + std::to_string(info.samplerate) + " Hz is outside " +
                  std::to_string(minSoundSampleRate) + " to " + std::to_string(maxSoundSampleRate) + " Hz");

  const int inChannels = info.channels;
  const int outChannels = std::min(inChannels, 2);
  auto data = std::make_shared<SoundData>();
  data->channels = outChannels;
  const std::int64_t maxOutFrames = std::int64_t(longestSoundSource.count()) * sampleRate;
  const auto tooLong = "longer than " + std::to_string(longestSoundSource.count()) + " seconds";

  const bool pcm16 = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
  if (pcm16 && info.samplerate == sampleRate && inChannels <= 2) {
    // 16-bit files at our rate are taken over unchanged, sample for sample.
    std::vector<short> chunk(std::size_t(chunkFrames) * std::size_t(inChannels));
    for (;;) {
      const sf_count_t got = sf_readf_short(file.get(), chunk.data(), chunkFrames);
      if (got <= 0) break;
      if (data->frames() + got > maxOutFrames) return failed(tooLong);
      data->samples.insert(data->samples.end(), chunk.begin(), chunk.begin() + got * inChannels);
    }
    return {data, {}};
  }

  // Channels beyond the first two are dropped: key sounds are mono or stereo.
  std::vector<float> chunk(std::size_t(chunkFrames) * std::size_t(inChannels));
  if (info.samplerate == sampleRate) {
    // At our rate every frame is kept as it is: converted, not interpolated. The header's length
    // only sizes the first allocation.
    data->samples.reserve(std::size_t(std::clamp<sf_count_t>(info.frames, 0, maxOutFrames)) * std::size_t(outChannels));
    for (;;) {
      const sf_count_t got = sf_readf_float(file.get(), chunk.data(), chunkFrames);
      if (got <= 0) break;
      if (data->frames() + got > maxOutFrames) return failed(tooLong);
      const std::size_t at = data->samples.size();
      data->samples.resize(at + std::size_t(got) * std::size_t(outChannels));
      std::int16_t* out = data->samples.data() + at;
      for (sf_count_t f = 0; f < got; ++f)
        for (int ch = 0; ch < outChannels; ++ch) *out++ = toSample(chunk[std::size_t(f * inChannels + ch)]);
    }
    return {data, {}};
  }
  std::vector<float> kept(std::size_t(chunkFrames) * std::size_t(outChannels));
  Resampler resampler(info.samplerate, sampleRate, outChannels, maxOutFrames, *data);
  for (;;) {
    const sf_count_t got = sf_readf_float(file.get(), chunk.data(), chunkFrames);
    if (got <= 0) break;
    for (sf_count_t f = 0; f < got; ++f)
      for (int ch = 0; ch < outChannels; ++ch) kept[std::size_t(f * outChannels + ch)] = chunk[std::size_t(f * inChannels + ch)];
    if (!resampler.push(kept.data(), got)) return failed(tooLong);
  }
  if (!resampler.finish()) return failed(tooLong);
  return {data, {}};
}

}  // namespace

DecodedSound decodeSoundFile(const QString& path, int sampleRate) {
  // Decoding runs on a worker thread: nothing it throws (such as running out of memory) may
  // escape it.
  try {
    return decode(path, sampleRate);
  } catch (const std::exception& e) {
    return {nullptr, "Unable to decode " + path.toStdString() + ": " + e.what()};
  }
}
