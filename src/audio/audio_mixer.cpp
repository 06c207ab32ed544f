#include "audio/audio_mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace {
constexpr int chunkFrames = 1024;

std::int16_t clampSample(float v) {
  // Clamp before converting, so loud sums saturate instead of wrapping.
  v = std::clamp(v, float(std::numeric_limits<std::int16_t>::min()), float(std::numeric_limits<std::int16_t>::max()));
  return static_cast<std::int16_t>(std::lrint(v));
}
}  // namespace

AudioMixer::AudioMixer(int channels, int sampleRate, int maxVoices)
    : channels_(std::clamp(channels, 1, 2)),
      sampleRate_(sampleRate),
      voices_(std::size_t(std::max(1, maxVoices))),
      accumulator_(std::size_t(chunkFrames) * std::size_t(channels_)) {}

bool AudioMixer::post(const MixerCommand& command) {
  if (!queue_.push(command)) return false;
  ++posted_;
  return true;
}

AudioMixer::Voice* AudioMixer::find(std::uint32_t handle) {
  for (auto& v : voices_)
    if (v.data && v.handle == handle) return &v;
  return nullptr;
}

void AudioMixer::apply(const MixerCommand& c) {
  switch (c.type) {
    case MixerCommand::play: {
      if (!c.data) break;
      Voice* slot = nullptr;
      for (auto& v : voices_)
        if (!v.data) {
          slot = &v;
          break;
        }
      if (!slot)  // every voice is busy: the oldest one gives way
        slot = &*std::min_element(voices_.begin(), voices_.end(),
                                  [](const Voice& a, const Voice& b) { return a.serial < b.serial; });
      *slot = Voice{c.data, c.handle, nextSerial_++, 0, std::clamp(c.volume, 0.0f, maxVolume), c.paused, false};
      break;
    }
    case MixerCommand::seek:
      if (Voice* v = find(c.handle)) v->position = std::clamp<std::int64_t>(c.frame, 0, v->data->frames());
      break;
    case MixerCommand::setPause:
      if (Voice* v = find(c.handle)) v->paused = c.paused;
      break;
    case MixerCommand::stop:
      if (Voice* v = find(c.handle)) *v = Voice{};
      break;
    case MixerCommand::stopAll:
      for (auto& v : voices_) v = Voice{};
      break;
  }
}

void AudioMixer::render(std::int16_t* out, int frames) {
  MixerCommand c;
  std::uint64_t applied = 0;
  while (queue_.pop(c)) {
    apply(c);
    ++applied;
  }
  if (applied) applied_.fetch_add(applied, std::memory_order_release);

  int onsets = 0;
  for (int done = 0; done < frames; done += chunkFrames)
    mixChunk(out + std::ptrdiff_t(done) * channels_, std::min(chunkFrames, frames - done), onsets);

  int active = 0;
  for (const auto& v : voices_) active += v.data ? 1 : 0;
  activeVoices_.store(active, std::memory_order_relaxed);
  // The onset count goes out last: whoever sees a new onset also sees its time and whether that
  // voice is still playing, never the figures from before this period.
  if (onsets) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    lastOnsetNs_.store(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(), std::memory_order_release);
    onsetCount_.fetch_add(std::uint64_t(onsets), std::memory_order_release);
  }
}

void AudioMixer::mixChunk(std::int16_t* out, int frames, int& onsets) {
  const std::size_t n = std::size_t(frames) * std::size_t(channels_);
  bool any = false;
  for (auto& v : voices_) {
    if (!v.data || v.paused) continue;
    const std::int64_t total = v.data->frames();
    const std::int64_t count = std::min<std::int64_t>(frames, total - v.position);
    if (count > 0) {
      if (!any) std::fill_n(accumulator_.begin(), n, 0.0f);
      any = true;
      const std::int16_t* src = v.data->samples.data() + v.position * v.data->channels;
      float* acc = accumulator_.data();
      const float vol = v.volume;
      bool nonZero = false;
      for (std::int64_t f = 0; f < count; ++f) {
        for (int ch = 0; ch < channels_; ++ch) {
          const std::int16_t s =
              src[f * v.data->channels + (v.data->channels == 1 ? 0 : std::min(ch, v.data->channels - 1))];
          nonZero |= s != 0;
          acc[f * channels_ + ch] += float(s) * vol;
        }
      }
      if (nonZero && !v.sounded) {
        v.sounded = true;
        ++onsets;
      }
      v.position += count;
    }
    if (v.position >= total) v = Voice{};  // played to its end
  }
  if (!any) {
    std::fill_n(out, n, std::int16_t(0));
    return;
  }
  for (std::size_t i = 0; i < n; ++i) out[i] = clampSample(accumulator_[i]);
}
