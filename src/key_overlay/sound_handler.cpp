#include "key_overlay/sound_handler.h"

#include "core/log.h"

#include <QFile>
#include <algorithm>
#include <cstdint>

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
  for (const auto& [code, define] : config.definesMulti->items()) {
    const std::optional<std::string> fileName = multiPackFileName(code, define);
    if (!fileName) continue;
    const auto source = co_await loadFile(*fileName);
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
  const auto stopAfter =
      std::clamp(length, std::chrono::milliseconds(0), std::chrono::milliseconds(longestSoundSource));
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
