#pragma once
// The mix on an SDL audio device: 16-bit stereo, a small period. The device keeps running while
// idle (SDL feeds silence even when paused), but after a quiet stretch the callback stops mixing
// until the next command arrives.

#include <cstdint>
#include <memory>

#include "audio/audio_rest.h"
#include "audio/audio_output.h"

class SdlAudioOutput final : public AudioOutput {
 public:
  bool open(AudioMixer& mixer, const AudioEngineOptions& options) override;
  void close() override;
  void wake() override;
  std::uint64_t restCount() const override { return rest_ ? rest_->restCount() : 0; }
  bool resting() const override { return rest_ && rest_->resting(); }

 private:
  static void pull(void* self, std::uint8_t* stream, int bytes);

  std::uint32_t device_ = 0;
  AudioMixer* mixer_ = nullptr;
  std::unique_ptr<AudioRest> rest_;
};
