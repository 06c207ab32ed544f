#pragma once
// The player of typing sounds: it loads a sound pack (key_overlay/sound_pack.h) into the audio
// engine and plays the sound of each key press.

#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "audio/audio_engine.h"
#include "cache.h"
#include "core/json.h"
#include "core/observable.h"
#include "core/timer_source.h"
#include "key_overlay/sound_handler_interface.h"
#include "key_overlay/sound_map.h"
#include "key_overlay/sound_pack.h"

// The keystroke overlay's player of typing sounds.
class SoundHandler final : public SoundHandlerInterface {
 public:
  // `player` is the window's audio engine, `cacheState` gives the volume at each press, `timers`
  // end the stretches of single packs.
  SoundHandler(std::shared_ptr<AudioEngine> player, const Observable<CacheState>& cacheState, TimerSource& timers,
               SoundAssetDir assets = SoundAssetDir());

  void init() override;
  QCoro::Task<> loadConfig(std::string path) override;
  QCoro::Task<> playKey(Key key) override;
  void wakeEarly() override { player_->wakeEarly(); }

  const std::optional<SoundConfig>& configuration() const { return config_; }
  bool hasSingleSource() const { return singleSource_ != 0; }
  const std::unordered_map<std::string, SoundSource>& perKeySources() const { return perKeySources_; }

 private:
  // The file of a pack's audio file: the config path with "config.json" replaced by the name.
  QString packFile(const std::string& configPath, const std::string& fileName) const;

  std::shared_ptr<AudioEngine> player_;
  const Observable<CacheState>& cacheState_;
  TimerSource& timers_;
  SoundAssetDir assets_;
  std::optional<SoundConfig> config_;
  SoundSource singleSource_ = 0;
  std::unordered_map<std::string, SoundSource> perKeySources_;
  // Counts loads whose configuration was read; an older load stops once a newer one took over.
  std::uint64_t loadGeneration_ = 0;
};
