#pragma once
// When an audio output rests: after a stretch of mixed silence with no voice left, an output stops
// pulling the mix (a PulseAudio stream waits corked, which costs the sound server nothing) until the
// event loop posts the next command. The mixer does not advance while the output rests, so a
// command posted meanwhile is applied by the first render after the wake: nothing is lost or cut.
//
// Audio side: shouldRest() after each render. Control side: takeWake() after each posted command;
// true means this call must start the output again. The two sides meet through fences, so a
// command posted while the audio side decides to rest is never left waiting.

#include <atomic>
#include <cstdint>

#include "audio/audio_mixer.h"

class AudioRest {
 public:
  // `afterFrames` of silence without a voice; 0 or less never rests.
  explicit AudioRest(std::int64_t afterFrames) : afterFrames_(afterFrames) {}

  // Audio side, after rendering `frames`: true when the output must rest now.
  bool shouldRest(const AudioMixer& mixer, int frames);
  // Audio side: rest at once unless a command waits (a stream that was just created). True when resting.
  bool restNow(const AudioMixer& mixer);
  // Control side, after a command was posted: true for the one call that must wake the output.
  bool takeWake();

  bool resting() const { return resting_.load(std::memory_order_acquire); }
  // How many times the output has rested.
  std::uint64_t restCount() const { return rests_.load(std::memory_order_acquire); }

 private:
  std::int64_t afterFrames_;
  std::int64_t quietFrames_ = 0;  // audio side only
  std::atomic<bool> resting_{false};
  std::atomic<std::uint64_t> rests_{0};
};
