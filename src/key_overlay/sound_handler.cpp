#include "key_overlay/sound_handler.h"

#include "core/log.h"
#include "core/asset_root.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstdint>

// ---- asset directory ----

SoundAssetDir::SoundAssetDir(QString root) : root_(std::move(root)) {
  if (root_.isEmpty())
    root_ = QString::fromStdString(assetRootOr(QCoreApplication::applicationDirPath().toStdString()).string());
}

std::optional<QString> SoundAssetDir::resolve(const std::string& assetPath) const {
  if (assetPath.empty() || assetPath.find('\0') != std::string::npos) return std::nullopt;
  const QString path = QString::fromStdString(assetPath);
  // Only plain relative paths: no root, no drive, no step up, whichever separator is used.
  if (path.startsWith('/') || path.startsWith('\\') || path.contains(':')) return std::nullopt;
  for (const QString& part : path.split(QRegularExpression(QStringLiteral("[/\\\\]"))))
    if (part == QLatin1String("..")) return std::nullopt;
  return QDir::cleanPath(root_ + '/' + path);
}

std::string SoundAssetDir::loadString(const std::string& assetPath) const {
  const auto file = resolve(assetPath);
  QFile f(file.value_or(QString()));
  if (!file || !f.open(QIODevice::ReadOnly)) throw AssetError("Unable to load asset: " + assetPath);
  return f.readAll().toStdString();
}

// ---- pack configuration ----

namespace {

[[noreturn]] void wrongType(const std::string& member, const Json* value, const char* expected) {
  const std::string actual = value ? jsonTypeName(*value) : "Null";
  throw jsonTypeError(actual, expected, "sound pack member \"" + member + "\"");
}

const Json* member(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

std::string readString(const Json& object, const char* name) {
  const Json* v = member(object, name);
  if (!v || !v->is_string()) wrongType(name, v, "String");
  return v->get<std::string>();
}

const Json& readObject(const Json& object, const char* name) {
  const Json* v = member(object, name);
  if (!v || !v->is_object()) wrongType(name, v, "Map<String, dynamic>");
  return *v;
}

// Item `index` of a single pack's define for `code`, in milliseconds; 0 when not defined.
std::chrono::milliseconds defineItem(const std::optional<Json>& defines, const std::string& code, std::size_t index) {
  if (!defines) return std::chrono::milliseconds(0);
  const Json* define = member(*defines, code.c_str());
  if (!define || define->is_null()) return std::chrono::milliseconds(0);
  if (!define->is_array() || define->size() != 2)
    throw JsonTypeError("the define of key " + code + " is not a list of two integers");
  const Json& item = (*define)[index];
  if (item.is_null()) return std::chrono::milliseconds(0);
  const auto milliseconds = jsonInteger(item);
  if (!milliseconds) wrongType(code, &item, "int");
  return std::chrono::milliseconds(*milliseconds);
}

}  // namespace

SoundConfig SoundConfig::fromJson(const Json& json) {
  if (!json.is_object())
    throw jsonTypeError(jsonTypeName(json), "Map<String, dynamic>");
  readString(json, "id");
  readString(json, "name");
  SoundConfig config;
  config.keyDefineType = KeyDefineType::fromString(readString(json, "key_define_type"));
  const Json* numpad = member(json, "includes_numpad");
  if (!numpad || !numpad->is_boolean()) wrongType("includes_numpad", numpad, "bool");
  config.path = readString(json, "sound");
  const Json& defines = readObject(json, "defines");
  if (config.keyDefineType == KeyDefineType::single) {
    config.definesSingle = defines;
  } else {
    config.definesMulti = defines;
  }
  return config;
}

SoundConfig SoundConfig::fromText(const std::string& text) {
  return fromJson(parseJsonInput<Json>(text, {maxConfigBytes, 64}));
}

QCoro::Task<SoundConfig> SoundConfig::fromFile(std::string path, SoundAssetDir assets) {
  co_return fromText(assets.loadString(path));
}

std::chrono::milliseconds SoundConfig::getStartTime(const std::string& code) const {
  return defineItem(definesSingle, code, 0);
}

std::chrono::milliseconds SoundConfig::getDuration(const std::string& code) const {
  return defineItem(definesSingle, code, 1);
}

// ---- player ----

namespace {

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

}  // namespace

SoundHandler::SoundHandler(std::shared_ptr<AudioEngine> player, const Observable<CacheState>& cacheState,
                           TimerSource& timers, SoundAssetDir assets)
    : player_(std::move(player)), cacheState_(cacheState), timers_(timers), assets_(std::move(assets)) {}

void SoundHandler::init() {
  perKeySources_.clear();
  player_->init();
}

QString SoundHandler::packFile(const std::string& configPath, const std::string& fileName) const {
  // A file name must stay inside its pack: not absolute, no step up.
  const bool plain = !fileName.empty() && fileName.front() != '/' && fileName.front() != '\\' &&
                     fileName.find(':') == std::string::npos;
  const std::string assetPath = replaceAll(configPath, "config.json", fileName);
  const auto file = plain ? assets_.resolve(assetPath) : std::nullopt;
  if (!file || !QFile::exists(*file)) throw AssetError("Unable to load asset: " + assetPath);
  return *file;
}

// Failures end the load; whoever started it reports them. The previous pack stays in force when
// the configuration cannot be read.
QCoro::Task<> SoundHandler::loadConfig(std::string path) {
  auto player = player_;
  co_await player->waitInitialised();
  SoundConfig config = co_await SoundConfig::fromFile(path, assets_);
  const std::uint64_t generation = ++loadGeneration_;
  config_ = config;
  player->releaseAll();
  singleSource_ = 0;
  perKeySources_.clear();

  // A newer load that has read its configuration takes over; this one stops quietly.
  auto loadFile = [&](const std::string& fileName) -> QCoro::Task<std::optional<SoundSource>> {
    const QString file = packFile(path, fileName);
    try {
      co_return co_await player->loadAsset(file);
    } catch (const AudioEngineError&) {
      if (generation != loadGeneration_) co_return std::nullopt;
      throw;
    }
  };

  if (config.keyDefineType == KeyDefineType::single) {
    const auto source = co_await loadFile(config.path);
    if (!source || generation != loadGeneration_) co_return;
    singleSource_ = *source;
    co_return;
  }
  for (const auto& [code, fileName] : config.definesMulti->items()) {
    if (fileName.is_null()) continue;
    if (!fileName.is_string()) wrongType(code, &fileName, "String?");
    const auto source = co_await loadFile(fileName.get<std::string>());
    if (!source || generation != loadGeneration_) co_return;
    perKeySources_[code] = *source;
  }
}

QCoro::Task<> SoundHandler::playKey(Key key) {
  if (!config_) co_return;
  const std::string code = soundCodeText(key);
  const double volume = cacheState_.value().sound_volume;

  if (config_->keyDefineType == KeyDefineType::multi) {
    const auto it = perKeySources_.find(code);
    if (it != perKeySources_.end()) player_->play(it->second, false, volume);
    co_return;
  }

  if (singleSource_ == 0) co_return;
  const auto start = config_->getStartTime(code);
  const auto length = config_->getDuration(code);
  const SoundHandle handle = player_->play(singleSource_, true, volume);
  player_->seek(handle, std::chrono::duration<double>(start).count());
  player_->setPause(handle, false);
  std::weak_ptr<AudioEngine> engine = player_;
  // No sound lasts longer than the decoder accepts, so neither need its stretch: a pack that
  // claims more leaves no timer waiting for years.
  const auto stopAfter = std::clamp(length, std::chrono::milliseconds(0),
                                    std::chrono::milliseconds(longestSoundSource));
  timers_.singleShot(stopAfter, [engine, handle] {
    if (auto e = engine.lock()) {
      try {
        e->stop(handle);
      } catch (const std::exception& ex) {
        logWarning(std::string("Stopping a key sound failed: ") + ex.what());
      }
    }
  });
  co_return;
}
