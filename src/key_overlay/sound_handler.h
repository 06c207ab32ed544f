#pragma once
// Typing sounds: the parsed configuration of a sound pack, where pack files are found, and the
// player that loads a pack into the audio engine and plays the sound of each key press.

#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "cache.h"
#include "core/json.h"
#include "core/observable.h"
#include "core/timer_source.h"
#include "key_overlay/sound_handler_interface.h"
#include "key_overlay/sound_map.h"
#include "audio/audio_engine.h"

// A missing asset, or an asset path that would leave the application's asset directory.
class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The application's assets: asset paths such as "assets/sounds/nk-cream/config.json" are files
// below the folder of the executable. Paths that would leave that folder (absolute paths, "..")
// are treated as missing.
class SoundAssetDir {
 public:
  // An empty root means the asset root found for the executable (see core/asset_root.h).
  explicit SoundAssetDir(QString root = {});

  const QString& root() const { return root_; }
  // The file of an asset path, or none when the path is not a plain relative path inside the root.
  std::optional<QString> resolve(const std::string& assetPath) const;
  // The whole text of an asset; throws AssetError ("Unable to load asset: " + path).
  std::string loadString(const std::string& assetPath) const;

 private:
  QString root_;
};

// The parsed config.json of one sound pack.
struct SoundConfig {
  // Our packs' configurations are a few kilobytes.
  static constexpr std::size_t maxConfigBytes = 1024 * 1024;

  KeyDefineType keyDefineType = KeyDefineType::single;
  // The member "sound": the pack's audio file, relative to the pack folder.
  std::string path;
  // Single packs: code text -> [start, length] in whole milliseconds (checked when played).
  std::optional<Json> definesSingle;
  // Multi packs: code text -> file name or null (checked when used).
  std::optional<Json> definesMulti;

  // Reads and checks the configuration at an asset path. Throws AssetError for a missing asset,
  // JsonInputError for bad JSON or one larger than maxConfigBytes or nested deeper than 64 levels, std::invalid_argument for an unknown "key_define_type" and
  // JsonTypeError for a missing or mistyped member.
  static QCoro::Task<SoundConfig> fromFile(std::string path, SoundAssetDir assets = SoundAssetDir());
  static SoundConfig fromText(const std::string& text);
  static SoundConfig fromJson(const Json& json);

  // The stretch of a key in a single pack; 0 for a key the pack does not define. Throws
  // JsonTypeError when the key's define is not a two-item array of integers.
  std::chrono::milliseconds getStartTime(const std::string& code) const;
  std::chrono::milliseconds getDuration(const std::string& code) const;
};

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
