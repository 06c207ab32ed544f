#pragma once
// The interface of the outputs our audio engine plays on; each platform's output implements it.

#include <cstdint>

#include "audio/audio_engine.h"
#include "audio/audio_mixer.h"

// Where the mix goes: an object that pulls frames from the mixer on a thread of its own.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Opens the output and starts pulling; runs on a background thread. False when it failed.
  virtual bool open(AudioMixer& mixer, const AudioEngineOptions& options) = 0;
  // Stops pulling and closes the output; the mixer is not touched after it returns.
  virtual void close() = 0;
  // Called on the event loop after each posted command: an output that rests while idle starts
  // pulling again.
  virtual void wake() {}
  // Called from any thread when a command is likely to follow soon: an output that rests may start
  // waking now and wait for it, and rests again if none comes.
  virtual void wakeEarly() {}
  // How many times the output has rested while idle, and whether it rests now.
  virtual std::uint64_t restCount() const { return 0; }
  virtual bool resting() const { return false; }
};
