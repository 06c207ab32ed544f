#include "audio/sound_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

struct SndFileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

std::int16_t toSample(float v) {
  return static_cast<std::int16_t>(std::lrint(std::clamp(v * 32768.0f, -32768.0f, 32767.0f)));
}

}  // namespace

DecodedSound decodeSoundFile(const QString& path, int sampleRate) {
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open(path.toLocal8Bit().constData(), SFM_READ, &info));
  if (!file) return {nullptr, "Unable to decode " + path.toStdString() + ": " + sf_strerror(nullptr)};
  if (info.channels < 1 || info.samplerate < 1 || info.frames < 0)
    return {nullptr, "Unable to decode " + path.toStdString() + ": bad format"};

  const int inChannels = info.channels;
  const int outChannels = std::min(inChannels, 2);
  auto data = std::make_shared<SoundData>();
  data->channels = outChannels;

  const bool pcm16 = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
  if (pcm16 && info.samplerate == sampleRate && inChannels <= 2) {
    // 16-bit files at our rate are taken over unchanged, sample for sample.
    data->samples.resize(std::size_t(info.frames) * std::size_t(inChannels));
    const sf_count_t got = sf_readf_short(file.get(), data->samples.data(), info.frames);
    data->samples.resize(std::size_t(std::max<sf_count_t>(got, 0)) * std::size_t(inChannels));
    return {data, {}};
  }

  std::vector<float> raw(std::size_t(info.frames) * std::size_t(inChannels));
  const sf_count_t got = sf_readf_float(file.get(), raw.data(), info.frames);
  const std::int64_t inFrames = std::max<sf_count_t>(got, 0);

  // Channels beyond the first two are dropped: key sounds are mono or stereo.
  auto sampleAt = [&](std::int64_t frame, int ch) {
    return raw[std::size_t(frame) * std::size_t(inChannels) + std::size_t(ch)];
  };

  if (info.samplerate == sampleRate) {
    data->samples.resize(std::size_t(inFrames) * std::size_t(outChannels));
    for (std::int64_t f = 0; f < inFrames; ++f)
      for (int ch = 0; ch < outChannels; ++ch)
        data->samples[std::size_t(f * outChannels + ch)] = toSample(sampleAt(f, ch));
    return {data, {}};
  }

  // Linear interpolation to the mixer's rate; key sounds are short and band-limited enough.
  const double step = double(info.samplerate) / double(sampleRate);
  const std::int64_t outFrames = inFrames == 0 ? 0 : std::int64_t(std::floor(double(inFrames - 1) / step)) + 1;
  data->samples.resize(std::size_t(outFrames) * std::size_t(outChannels));
  for (std::int64_t f = 0; f < outFrames; ++f) {
    const double pos = double(f) * step;
    const auto i = std::int64_t(pos);
    const float frac = float(pos - double(i));
    const std::int64_t j = std::min(i + 1, inFrames - 1);
    for (int ch = 0; ch < outChannels; ++ch)
      data->samples[std::size_t(f * outChannels + ch)] =
          toSample(sampleAt(i, ch) + (sampleAt(j, ch) - sampleAt(i, ch)) * frac);
  }
  return {data, {}};
}
