#include "settings/sound_sample.h"

#include "core/async.h"
#include "core/log.h"

const std::vector<Key>& SoundSample::keys() {
  static const std::vector<Key> typed{KeyCode::KeyT, KeyCode::KeyA, KeyCode::KeyP, KeyCode::Space, KeyCode::Enter};
  return typed;
}

SoundSample::SoundSample(EngineFactory engine, const Observable<CacheState>& cacheState, TimerSource& timers,
                         SoundAssetDir assets)
    : makeEngine_(std::move(engine)), cacheState_(cacheState), timers_(timers), assets_(std::move(assets)) {}

SoundSample::~SoundSample() {
  cancelKeys();
  if (!voice_) return;
  voice_->stopped = true;
  // Silences every voice now; a load still in flight keeps the engine until it ends.
  if (voice_->engine->isInitialised()) {
    try {
      voice_->engine->releaseAll();
    } catch (const std::exception& e) {
      logWarning(std::string("Stopping the sound sample failed: ") + e.what());
    }
  }
}

void SoundSample::cancelKeys() {
  for (const auto& key : keys_) key->cancel();
  keys_.clear();
}

bool SoundSample::pending() const {
  for (const auto& key : keys_)
    if (key->isActive()) return true;
  return false;
}

QCoro::Task<> SoundSample::play(std::string configPath) {
  cancelKeys();
  if (!voice_) {
    voice_ = std::make_shared<Voice>();
    voice_->engine = makeEngine_();
    voice_->handler = std::make_unique<SoundHandler>(voice_->engine, cacheState_, timers_, assets_);
    voice_->handler->init();
  }
  // The load may outlive this object (the page closed meanwhile): it holds the voice itself.
  const std::shared_ptr<Voice> voice = voice_;
  const std::uint64_t generation = ++voice->generation;
  try {
    co_await voice->handler->loadConfig(configPath);
  } catch (const std::exception&) {
    if (voice->stopped || generation != voice->generation) co_return;  // replaced or closed: no matter
    throw;
  }
  if (voice->stopped || generation != voice->generation) co_return;
  const auto& typed = keys();
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const Key key = typed[i];
    keys_.push_back(timers_.singleShot(keyGap * static_cast<int>(i), [voice, key] {
      if (!voice->stopped) fireAndForget(voice->handler->playKey(key), "Playing the sound sample failed");
    }));
  }
}
