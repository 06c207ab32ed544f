#include "platform/sdl/sdl_audio_output.h"

#include "core/log.h"

#include <SDL.h>

#include <QDebug>
#include <cstring>

void SdlAudioOutput::pull(void* self, std::uint8_t* stream, int bytes) {
  auto* out = static_cast<SdlAudioOutput*>(self);
  const int frames = bytes / int(sizeof(std::int16_t) * 2);
  if (out->rest_->resting()) {
    std::memset(stream, 0, std::size_t(bytes));
    return;
  }
  out->mixer_->render(reinterpret_cast<std::int16_t*>(stream), frames);
  out->rest_->shouldRest(*out->mixer_, frames);
}

bool SdlAudioOutput::open(AudioMixer& mixer, const AudioEngineOptions& options) {
  // The application handles its own signals; SDL must not take over SIGINT or SIGTERM.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Tappora");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Typing sounds");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    logWarning(std::string("Audio engine: ") + SDL_GetError());
    return false;
  }
  mixer_ = &mixer;
  rest_ = std::make_unique<AudioRest>(std::int64_t(options.restAfter.count()) * mixer.sampleRate() / 1000);
  SDL_AudioSpec want{};
  want.freq = mixer.sampleRate();
  want.format = AUDIO_S16SYS;
  want.channels = Uint8(mixer.channels());
  want.samples = Uint16(options.periodFrames);
  want.callback = pull;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device wants, the mixer keeps its format.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    logWarning(std::string("Audio engine: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioOutput::close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::wake() {
  // The callback reads the flag; nothing else to start.
  if (rest_) rest_->takeWake();
}
