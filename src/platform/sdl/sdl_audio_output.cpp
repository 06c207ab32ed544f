#include "platform/sdl/sdl_audio_output.h"

#include "core/log.h"

#include <SDL.h>

#include <QDebug>

namespace {
void pull(void* mixer, Uint8* stream, int bytes) {
  static_cast<AudioMixer*>(mixer)->render(reinterpret_cast<std::int16_t*>(stream),
                                          bytes / int(sizeof(std::int16_t) * 2));
}
}  // namespace

bool SdlAudioOutput::open(AudioMixer& mixer, const AudioEngineOptions& options) {
  // The application handles its own signals; SDL must not take over SIGINT or SIGTERM.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Tappora");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Typing sounds");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    logWarning(std::string("Audio engine: ") + SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = mixer.sampleRate();
  want.format = AUDIO_S16SYS;
  want.channels = Uint8(mixer.channels());
  want.samples = Uint16(options.periodFrames);
  want.callback = pull;
  want.userdata = &mixer;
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
