#pragma once
// The audio engine over our mixer: sources, voices and handles on the event loop's side, the mix
// on the output's own thread. The output (a device, or a test that renders by hand) is opened in
// the background by init().

#include <QObject>
#include <atomic>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/audio_mixer.h"
#include "audio/audio_output.h"

// Tells the event loop that the background start has finished.
class AudioStartNotifier : public QObject {
  Q_OBJECT
 signals:
  void finished();
};

class MixerAudioEngine final : public AudioEngine, public std::enable_shared_from_this<MixerAudioEngine> {
 public:
  MixerAudioEngine(std::unique_ptr<AudioOutput> output, AudioEngineOptions options = {});
  ~MixerAudioEngine() override;

  void init() override;
  QCoro::Task<> waitInitialised() override;
  bool isInitialised() const override { return started_ && initialised_; }
  QCoro::Task<SoundSource> loadAsset(QString filePath) override;
  void releaseAll() override;
  SoundHandle play(SoundSource source, bool paused, double volume) override;
  void seek(SoundHandle handle, double seconds) override;
  void setPause(SoundHandle handle, bool paused) override;
  void stop(SoundHandle handle) override;
  void wakeEarly() override;

  AudioMixer& mixer() { return mixer_; }
  AudioOutput& output() { return *output_; }
  const AudioEngineOptions& options() const { return options_; }
  // Sources currently loaded, and released ones the mixer may still be reading.
  int sourceCount() const { return int(sources_.size()); }
  int releasedPendingCount() const { return int(graveyard_.size()); }

 private:
  struct Released {
    std::uint64_t afterCommand;
    std::shared_ptr<SoundData> data;
  };

  void requireInitialised() const;
  void post(const MixerCommand& command);
  void collectReleased();

  AudioEngineOptions options_;
  AudioMixer mixer_;
  std::unique_ptr<AudioOutput> output_;
  std::unique_ptr<AudioStartNotifier> notifier_;
  std::thread starter_;
  bool started_ = false;             // the background start has finished
  bool initialised_ = false;         // ... and succeeded
  std::atomic<bool> opened_{false};  // written by the start thread
  std::unordered_map<SoundSource, std::shared_ptr<SoundData>> sources_;
  std::unordered_map<std::string, SoundSource> sourceByPath_;
  std::vector<Released> graveyard_;
  SoundSource nextSource_ = 0;
  SoundHandle nextHandle_ = 0;
  std::uint64_t releaseEpoch_ = 0;
};
