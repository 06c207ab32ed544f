#pragma once
// The engine's mixer: voices of decoded sounds summed into 16-bit frames. Free of any device, so
// it can be driven by hand. One control thread posts commands through a lock-free queue; one
// audio thread renders. Neither ever waits for the other.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// A sound decoded into memory: interleaved 16-bit samples at the mixer's rate, 1 or 2 channels.
struct SoundData {
  std::vector<std::int16_t> samples;
  int channels = 1;
  std::int64_t frames() const { return channels > 0 ? std::int64_t(samples.size()) / channels : 0; }
};

struct MixerCommand {
  enum Type : std::uint8_t { play, seek, setPause, stop, stopAll };
  Type type = stopAll;
  bool paused = false;
  std::uint32_t handle = 0;
  float volume = 1.0f;
  std::int64_t frame = 0;
  // The sound of a play command; its owner keeps it alive until the mixer has dropped it.
  const SoundData* data = nullptr;
};

// A single-producer, single-consumer ring of fixed size; push and pop never block.
template <typename T, std::size_t N>
class SpscQueue {
  static_assert((N & (N - 1)) == 0, "capacity must be a power of two");

 public:
  bool push(const T& item) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == N) return false;
    items_[tail & (N - 1)] = item;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }
  // Consumer side: whether an item is waiting.
  bool empty() const { return head_.load(std::memory_order_relaxed) == tail_.load(std::memory_order_acquire); }
  bool pop(T& item) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    item = items_[head & (N - 1)];
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

 private:
  std::array<T, N> items_{};
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
};

class AudioMixer {
 public:
  static constexpr float maxVolume = 10.0f;

  AudioMixer(int channels, int sampleRate, int maxVoices);

  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  int maxVoices() const { return int(voices_.size()); }

  // Control side. False when the queue is full (the audio side has stalled).
  bool post(const MixerCommand& command);
  // Commands posted so far, and commands the audio side has applied so far.
  std::uint64_t postedCount() const { return posted_; }
  std::uint64_t appliedCount() const { return applied_.load(std::memory_order_acquire); }

  // Audio side: applies the pending commands, then mixes `frames` frames into `out`.
  void render(std::int16_t* out, int frames);

  // For measurements: the steady-clock time (ns) of the render call in which a voice first gave
  // a non-zero sample, and how many voices have done so.
  std::int64_t lastOnsetNs() const { return lastOnsetNs_.load(std::memory_order_acquire); }
  std::uint64_t onsetCount() const { return onsetCount_.load(std::memory_order_acquire); }
  int activeVoices() const { return activeVoices_.load(std::memory_order_relaxed); }
  // Audio side: whether commands wait for the next render.
  bool hasPendingCommands() const { return !queue_.empty(); }

 private:
  struct Voice {
    const SoundData* data = nullptr;  // null: the slot is free
    std::uint32_t handle = 0;
    std::uint64_t serial = 0;  // start order, to steal the oldest voice
    std::int64_t position = 0;
    float volume = 1.0f;
    bool paused = false;
    bool sounded = false;
  };

  void apply(const MixerCommand& command);
  Voice* find(std::uint32_t handle);
  void mixChunk(std::int16_t* out, int frames, int& onsets);

  int channels_;
  int sampleRate_;
  std::vector<Voice> voices_;
  std::vector<float> accumulator_;
  std::uint64_t nextSerial_ = 0;
  std::uint64_t posted_ = 0;
  std::atomic<std::uint64_t> applied_{0};
  std::atomic<std::int64_t> lastOnsetNs_{0};
  std::atomic<std::uint64_t> onsetCount_{0};
  std::atomic<int> activeVoices_{0};
  SpscQueue<MixerCommand, 4096> queue_;
};
