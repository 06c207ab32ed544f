#include "platform/audio_engine.h"
#include "audio/mixer_audio_engine.h"
#include "platform/sdl/sdl_audio_output.h"

std::shared_ptr<AudioEngine> createAudioEngine(AudioEngineOptions options) {
  return std::make_shared<MixerAudioEngine>(std::make_unique<SdlAudioOutput>(), options);
}
