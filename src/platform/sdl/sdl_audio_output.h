#pragma once
// The mix on an SDL audio device: opened once, 16-bit stereo, a small period, kept running (and
// so primed) while idle, so the first key after a pause sounds as fast as any other.

#include <cstdint>

#include "audio/mixer_audio_engine.h"

class SdlAudioOutput final : public AudioOutput {
 public:
  bool open(AudioMixer& mixer, const AudioEngineOptions& options) override;
  void close() override;

 private:
  std::uint32_t device_ = 0;
};
