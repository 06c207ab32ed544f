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
  resting_.store(true, std::memory_order_seq_cst);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  // A command posted before the flag was seen would otherwise wait for the next one.
  if (mixer.hasPendingCommands()) {
    resting_.store(false, std::memory_order_seq_cst);
    return false;
  }
  rests_.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

bool AudioRest::takeWake() {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (!resting_.load(std::memory_order_seq_cst)) return false;
  return resting_.exchange(false, std::memory_order_seq_cst);
}
