#include "audio/audio_engine.h"

#include <cstdlib>

#include "platform/pulse/pulse_audio_output.h"
#include "audio/mixer_audio_engine.h"
#include "platform/sdl/sdl_audio_output.h"

namespace {

// The system's output, chosen when it opens: a PulseAudio stream when a server answers, otherwise
// the SDL device. A driver named in SDL_AUDIODRIVER (disk, dummy, alsa, …) always means SDL.
class SystemAudioOutput final : public AudioOutput {
 public:
  bool open(AudioMixer& mixer, const AudioEngineOptions& options) override {
    if (!std::getenv("SDL_AUDIODRIVER")) {
      auto pulse = std::make_unique<PulseAudioOutput>();
      if (pulse->open(mixer, options)) {
        chosen_ = std::move(pulse);
        return true;
      }
    }
    auto sdl = std::make_unique<SdlAudioOutput>();
    if (!sdl->open(mixer, options)) return false;
    chosen_ = std::move(sdl);
    return true;
  }
  void close() override {
    if (chosen_) chosen_->close();
  }
  void wake() override {
    if (chosen_) chosen_->wake();
  }
  void wakeEarly() override {
    if (chosen_) chosen_->wakeEarly();
  }
  std::uint64_t restCount() const override { return chosen_ ? chosen_->restCount() : 0; }
  bool resting() const override { return chosen_ && chosen_->resting(); }

 private:
  std::unique_ptr<AudioOutput> chosen_;
};

}  // namespace

std::shared_ptr<AudioEngine> createAudioEngine(AudioEngineOptions options) {
  return std::make_shared<MixerAudioEngine>(std::make_unique<SystemAudioOutput>(), options);
}
