#pragma once
// The audio playback engine: decodes sound files into memory and mixes voices of them on an
// audio thread of its own. Every call but wakeEarly() is made from the window's event loop; none of
// them waits for the audio thread.

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>

// No source plays longer than this: a file that decodes to more is refused when it is loaded.
// A pack keeps all its keys in one file of some seconds, so no real pack comes near it.
inline constexpr std::chrono::seconds longestSoundSource{300};

// A sound file decoded into memory; 0 is no source.
using SoundSource = std::uint32_t;
// One playing (or paused) voice; 0 is no voice.
using SoundHandle = std::uint32_t;

// A call before the engine started, a file that cannot be decoded, an unknown source.
class AudioEngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AudioEngine {
 public:
  virtual ~AudioEngine() = default;

  // Starts the engine (output device, mixer) in the background.
  virtual void init() = 0;
  // Completes once the start has finished, whether or not it succeeded.
  virtual QCoro::Task<> waitInitialised() = 0;
  virtual bool isInitialised() const = 0;

  // Decodes the whole file into memory (off the event loop). Loading a file that is already
  // loaded returns its existing source. Throws AudioEngineError when the file cannot be decoded,
  // the engine has not started, or releaseAll() ran while this load was in progress.
  virtual QCoro::Task<SoundSource> loadAsset(QString filePath) = 0;
  // Stops every voice and releases every source. Throws AudioEngineError before the engine started.
  virtual void releaseAll() = 0;

  // Starts a new voice of the source at a volume factor (0 silent, 1 as recorded, up to 10).
  // Several voices of one source may play at once.
  virtual SoundHandle play(SoundSource source, bool paused, double volume) = 0;
  // Moves the voice to a position in seconds.
  virtual void seek(SoundHandle handle, double seconds) = 0;
  virtual void setPause(SoundHandle handle, bool paused) = 0;
  virtual void stop(SoundHandle handle) = 0;
  // The one call that may come from any thread: a sound is likely to be played in a moment (a key is
  // on its way to the event loop). A resting output starts waking now, so the sound finds it ready;
  // nothing is played, and the output rests again if no sound follows.
  virtual void wakeEarly() {}
};

struct AudioEngineOptions {
  int sampleRate = 48000;
  // Frames per device period: small, so a key sounds within a few milliseconds.
  int periodFrames = 192;
  int maxVoices = 64;
  // After this long without a voice the output rests (its stream stopped, which costs nothing); the next
  // command starts it again, with nothing of that command lost.
  std::chrono::milliseconds restAfter{2000};
};

// The engine on the system's audio output: a PulseAudio stream when a PulseAudio server (or
// PipeWire's) is reachable, otherwise an SDL audio device. SDL alone when SDL_AUDIODRIVER names a
// driver.
std::shared_ptr<AudioEngine> createAudioEngine(AudioEngineOptions options = {});
