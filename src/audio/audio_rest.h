#pragma once
// When an audio output rests: after a stretch of mixed silence with no voice left, an output stops
// pulling the mix (a PulseAudio stream waits corked, which costs the sound server nothing) until the
// event loop posts the next command. The mixer does not advance while the output rests, so a
// command posted meanwhile is applied by the first render after the wake: nothing is lost or cut.
//
// An output may also be woken ahead of a command that is on its way (a key seen by the input hook
// before the event loop has delivered it): it then waits, awake, for that command before it mixes
// anything, so the sound leads what it writes; if none comes, it rests again.
//
// Audio side: shouldRest() after each render. Control side: takeWake() after each posted command
// tells whether this call must start the output, or whether it brings the command an early wake
// waits for. The sides meet through one state and fences, so a command posted while the audio side
// decides to rest is never left waiting.

#include <atomic>
#include <cstdint>

#include "audio/audio_mixer.h"

class AudioRest {
 public:
  // `afterFrames` of silence without a voice; 0 or less never rests.
  explicit AudioRest(std::int64_t afterFrames) : afterFrames_(afterFrames) {}

  enum class Wake {
    none,     // the output is awake and mixing
    start,    // the output rests: this call must start it
    arrived,  // the output was started early and waits for this command: it must mix now
  };

  // Audio side, after rendering `frames`: true when the output must rest now.
  bool shouldRest(const AudioMixer& mixer, int frames);
  // Audio side: rest at once unless a command waits (a stream that was just created). True when resting.
  bool restNow(const AudioMixer& mixer);
  // Audio side: an early wake that no command followed. True when the output must rest again; false
  // when a command came meanwhile (it must mix then, unless its own wake is about to start it).
  bool giveUpEarlyWake(const AudioMixer& mixer);
  // Control side, after a command was posted.
  Wake takeWake();
  // Any thread, before a command that is likely to follow: true for the one call that must start
  // the resting output early.
  bool wakeEarly();

  bool resting() const { return state_.load(std::memory_order_acquire) == resting_; }
  // Started early and no command yet: the output must not mix.
  bool waitingForCommand() const { return state_.load(std::memory_order_acquire) == early_; }
  // How many times the output has rested.
  std::uint64_t restCount() const { return rests_.load(std::memory_order_acquire); }

 private:
  enum State : int { awake_, resting_, early_ };

  std::int64_t afterFrames_;
  std::int64_t quietFrames_ = 0;  // audio side only
  std::atomic<int> state_{awake_};
  std::atomic<std::uint64_t> rests_{0};
};
