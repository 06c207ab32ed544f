#pragma once
// A short sample of a sound pack for the Sounds page: a few keys typed one after the other,
// through an audio engine of the settings window's own that exists only while the page does.
// A new sample replaces the one still playing; destroying the sample silences it at once.

#include "cache.h"
#include "core/key_code.h"
#include "core/observable.h"
#include "core/timer_source.h"
#include "key_overlay/sound_handler.h"
#include "audio/audio_engine.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class SoundSample {
 public:
  using EngineFactory = std::function<std::shared_ptr<AudioEngine>()>;

  // The keys of a sample and the time between them.
  static const std::vector<Key>& keys();
  static constexpr std::chrono::milliseconds keyGap{150};

  // `engine` is called once, on the first sample; the volume is `sound_volume` of `cacheState`.
  SoundSample(EngineFactory engine, const Observable<CacheState>& cacheState, TimerSource& timers,
              SoundAssetDir assets);
  ~SoundSample();
  SoundSample(const SoundSample&) = delete;
  SoundSample& operator=(const SoundSample&) = delete;

  // Loads the pack whose config.json is at `configPath` and types the sample keys with it.
  // Completes once the pack is loaded and the keys are scheduled.
  QCoro::Task<> play(std::string configPath);
  // Whether sample keys are still waiting to sound.
  bool pending() const;

 private:
  // What a load in flight still needs after the sample is gone.
  struct Voice {
    std::shared_ptr<AudioEngine> engine;
    std::unique_ptr<SoundHandler> handler;
    std::uint64_t generation = 0;
    bool stopped = false;
  };
  void cancelKeys();

  EngineFactory makeEngine_;
  const Observable<CacheState>& cacheState_;
  TimerSource& timers_;
  SoundAssetDir assets_;
  std::shared_ptr<Voice> voice_;
  std::vector<std::shared_ptr<TimerHandle>> keys_;
};
