#pragma once
// Sound packs as files: where pack files are found below the asset root, and the parsed
// configuration (config.json) of one pack.

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/json.h"
#include "key_overlay/sound_map.h"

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
  // JsonInputError for bad JSON or one larger than maxConfigBytes or nested deeper than 64 levels,
  // std::invalid_argument for an unknown "key_define_type" and JsonTypeError for a missing or mistyped member.
  static QCoro::Task<SoundConfig> fromFile(std::string path, SoundAssetDir assets = SoundAssetDir());
  static SoundConfig fromText(const std::string& text);
  static SoundConfig fromJson(const Json& json);

  // The stretch of a key in a single pack; 0 for a key the pack does not define. Throws
  // JsonTypeError when the key's define is not a two-item array of integers.
  std::chrono::milliseconds getStartTime(const std::string& code) const;
  std::chrono::milliseconds getDuration(const std::string& code) const;
};

// A multi pack's define of the key `code`: the file of its own sound, or none for null. Throws
// JsonTypeError for anything else.
std::optional<std::string> multiPackFileName(const std::string& code, const Json& define);
