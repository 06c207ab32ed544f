#include "audio/audio_rest.h"

bool AudioRest::shouldRest(const AudioMixer& mixer, int frames) {
  if (afterFrames_ <= 0 || mixer.activeVoices() > 0 || mixer.hasPendingCommands()) {
    quietFrames_ = 0;
    return false;
  }
  quietFrames_ += frames;
  if (quietFrames_ < afterFrames_) return false;
  quietFrames_ = 0;
  return restNow(mixer);
}

bool AudioRest::restNow(const AudioMixer& mixer) {
  state_.store(resting_, std::memory_order_seq_cst);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  // A command posted before the state was seen would otherwise wait for the next one.
  if (mixer.hasPendingCommands()) {
    state_.store(awake_, std::memory_order_seq_cst);
    return false;
  }
  rests_.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

bool AudioRest::giveUpEarlyWake(const AudioMixer& mixer) {
  int state = early_;
  if (!state_.compare_exchange_strong(state, resting_, std::memory_order_seq_cst)) return false;
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (mixer.hasPendingCommands()) {
    // Whichever side leaves the rest first starts the output: here, or the command's own wake.
    state = resting_;
    state_.compare_exchange_strong(state, awake_, std::memory_order_seq_cst);
    return false;
  }
  rests_.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

AudioRest::Wake AudioRest::takeWake() {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (state_.load(std::memory_order_seq_cst) == awake_) return Wake::none;
  switch (state_.exchange(awake_, std::memory_order_seq_cst)) {
    case resting_:
      return Wake::start;
    case early_:
      return Wake::arrived;
    default:
      return Wake::none;
  }
}

bool AudioRest::wakeEarly() {
  if (state_.load(std::memory_order_acquire) != resting_) return false;
  int state = resting_;
  return state_.compare_exchange_strong(state, early_, std::memory_order_seq_cst);
}
