#include "audio/mixer_audio_engine.h"

#include "core/thread_priority.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <cmath>
#include <limits>

#include "core/log.h"
#include "audio/sound_decoder.h"
#include "core/guard.h"

MixerAudioEngine::MixerAudioEngine(std::unique_ptr<AudioOutput> output, AudioEngineOptions options)
    : options_(options),
      mixer_(2, options.sampleRate, options.maxVoices),
      output_(std::move(output)),
      notifier_(std::make_unique<AudioStartNotifier>()) {}

MixerAudioEngine::~MixerAudioEngine() {
  if (starter_.joinable()) starter_.join();
  if (opened_) output_->close();
}

void MixerAudioEngine::init() {
  if (starter_.joinable() || started_) return;
  QObject* context = notifier_.get();
  // Opening a device can take a while (a sound server to reach): keep it off the event loop.
  starter_ = std::thread([this, context] {
    bool ok = false;
    runGuarded("Opening the audio output failed", [&] { ok = output_->open(mixer_, options_); });
    opened_ = ok;
    QMetaObject::invokeMethod(
        context,
        [this, ok] {
          started_ = true;
          initialised_ = ok;
          if (!ok) logWarning("Audio engine: no output device");
          emit notifier_->finished();
        },
        Qt::QueuedConnection);
  });
}

QCoro::Task<> MixerAudioEngine::waitInitialised() {
  if (started_) co_return;
  co_await qCoro(notifier_.get(), &AudioStartNotifier::finished);
}

void MixerAudioEngine::requireInitialised() const {
  if (!isInitialised()) throw AudioEngineError("The audio engine is not initialised");
}

void MixerAudioEngine::post(const MixerCommand& command) {
  collectReleased();
  if (!mixer_.post(command)) logWarning("Audio engine: command queue full, command dropped");
  output_->wake();
}

void MixerAudioEngine::collectReleased() {
  const std::uint64_t applied = mixer_.appliedCount();
  std::erase_if(graveyard_, [applied](const Released& r) { return r.afterCommand <= applied; });
}

QCoro::Task<SoundSource> MixerAudioEngine::loadAsset(QString filePath) {
  requireInitialised();
  collectReleased();
  const std::string key = filePath.toStdString();
  if (const auto it = sourceByPath_.find(key); it != sourceByPath_.end()) co_return it->second;

  auto self = shared_from_this();  // the engine outlives every load it started
  const std::uint64_t epoch = releaseEpoch_;
  auto promise = std::make_shared<QPromise<DecodedSound>>();
  QFuture<DecodedSound> future = promise->future();
  promise->start();
  const int rate = options_.sampleRate;
  QThreadPool::globalInstance()->start([promise, filePath, rate] {
    DecodedSound decoded{nullptr, "Unable to decode " + filePath.toStdString()};
    {
      // A pack is decoded as the windows start: it waits behind them on a busy machine.
      BackgroundPriority background;
      runGuarded("Decoding a sound failed", [&] { decoded = decodeSoundFile(filePath, rate); });
    }
    promise->addResult(std::move(decoded));
    promise->finish();
  });
  DecodedSound decoded = co_await future;

  if (!decoded.data) throw AudioEngineError(decoded.error);
  if (epoch != releaseEpoch_) throw AudioEngineError("Sources were released while loading " + key);
  if (const auto it = sourceByPath_.find(key); it != sourceByPath_.end()) co_return it->second;
  const SoundSource id = ++nextSource_;
  sources_.emplace(id, std::move(decoded.data));
  sourceByPath_.emplace(key, id);
  co_return id;
}

void MixerAudioEngine::releaseAll() {
  requireInitialised();
  ++releaseEpoch_;
  MixerCommand c;
  c.type = MixerCommand::stopAll;
  // The mixer may be reading a released sound until it has applied the stop.
  const bool posted = mixer_.post(c);
  output_->wake();
  const std::uint64_t after = posted ? mixer_.postedCount() : std::numeric_limits<std::uint64_t>::max();
  for (auto& [id, data] : sources_) graveyard_.push_back({after, std::move(data)});
  sources_.clear();
  sourceByPath_.clear();
  collectReleased();
}

SoundHandle MixerAudioEngine::play(SoundSource source, bool paused, double volume) {
  requireInitialised();
  collectReleased();
  const auto it = sources_.find(source);
  if (it == sources_.end()) throw AudioEngineError("Unknown sound source");
  SoundHandle handle = ++nextHandle_;
  if (handle == 0) handle = ++nextHandle_;
  MixerCommand c;
  c.type = MixerCommand::play;
  c.handle = handle;
  c.paused = paused;
  c.volume = float(std::isfinite(volume) ? volume : 0.0);
  c.data = it->second.get();
  post(c);
  return handle;
}

void MixerAudioEngine::seek(SoundHandle handle, double seconds) {
  requireInitialised();
  MixerCommand c;
  c.type = MixerCommand::seek;
  c.handle = handle;
  c.frame = std::isfinite(seconds) && seconds > 0 ? std::llround(seconds * options_.sampleRate) : 0;
  post(c);
}

void MixerAudioEngine::setPause(SoundHandle handle, bool paused) {
  requireInitialised();
  MixerCommand c;
  c.type = MixerCommand::setPause;
  c.handle = handle;
  c.paused = paused;
  post(c);
}

void MixerAudioEngine::wakeEarly() {
  if (opened_.load(std::memory_order_acquire)) output_->wakeEarly();
}

void MixerAudioEngine::stop(SoundHandle handle) {
  requireInitialised();
  MixerCommand c;
  c.type = MixerCommand::stop;
  c.handle = handle;
  post(c);
}
