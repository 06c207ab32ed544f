// Latency of a key's sound and the CPU the audio path costs.
//
// For each key press: the time from the key reaching SoundHandler::playKey to the mixer handing
// out the first non-silent frame of it and, with --monitor, to that sound arriving at a PulseAudio
// monitor source (recorded with parec). Measured for the first key after an idle pause and over a
// run of keys at 10 per second; CPU of this process while idle and while typing.
//
//   bench_sound_latency [--idle S] [--keys N] [--period FRAMES] [--monitor SOURCE]
//
// bench/sound/run.sh starts a private PulseAudio with a null sink and runs this against it.

#include <sndfile.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "core/timer_source.h"
#include "key_overlay/sound_handler.h"
#include "audio/mixer_audio_engine.h"

using Clock = std::chrono::steady_clock;

namespace {

double ms(std::int64_t ns) { return double(ns) / 1e6; }
std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A single pack whose key A is a 20 ms burst, so sounds 100 ms apart never overlap.
void writeClickPack(const QString& root) {
  QDir().mkpath(root + "/assets/sounds/click");
  std::vector<std::int16_t> s(48000, 0);
  for (int i = 0; i < 960; ++i) s[std::size_t(24000 + i)] = std::int16_t((i % 2 ? 1 : -1) * (12000 - i * 10));
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open((root + "/assets/sounds/click/keys.wav").toLocal8Bit().constData(), SFM_WRITE, &info);
  sf_writef_short(f, s.data(), sf_count_t(s.size()));
  sf_close(f);
  QFile c(root + "/assets/sounds/click/config.json");
  c.open(QIODevice::WriteOnly);
  c.write(
      R"({"id":"c","name":"C","key_define_type":"single","includes_numpad":true,"sound":"keys.wav","defines":{"30":[500,20]}})");
}

// Reads the monitor source and notes when sound starts after at least 40 ms of silence.
class MonitorRecorder {
 public:
  explicit MonitorRecorder(const std::string& source) {
    const std::string cmd =
        "parec -d " + source + " --latency-msec=10 --format=s16le --rate=48000 --channels=2 --raw 2>/dev/null";
    pipe_ = popen(cmd.c_str(), "r");
    if (pipe_) thread_ = std::thread([this] { run(); });
  }
  ~MonitorRecorder() {
    stop_ = true;
    if (pipe_) {
      thread_.join();
      pclose(pipe_);
    }
  }
  bool ok() const { return pipe_ != nullptr; }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return onsets_.size();
  }
  std::int64_t onset(std::size_t i) {
    std::lock_guard lock(mutex_);
    return onsets_.at(i);
  }

 private:
  void run() {
    std::int16_t buf[240];  // 120 frames: 2.5 ms
    int quietChunks = 100;
    while (!stop_) {
      const std::size_t got = std::fread(buf, sizeof buf[0], 240, pipe_);
      if (got == 0) break;
      const std::int64_t t = nowNs();
      int peak = 0;
      for (std::size_t i = 0; i < got; ++i) peak = std::max(peak, std::abs(int(buf[i])));
      if (peak > 1000) {
        if (quietChunks >= 12) {
          std::lock_guard lock(mutex_);
          onsets_.push_back(t);
        }
        quietChunks = 0;
      } else {
        ++quietChunks;
      }
    }
  }
  FILE* pipe_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::int64_t> onsets_;
};

template <typename Pred>
bool pumpUntil(Pred done, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() > end) return false;
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

struct Sample {
  double mixer;
  double monitor;  // < 0: not measured
};

void summary(const char* what, std::vector<double> v) {
  if (v.empty()) return;
  std::sort(v.begin(), v.end());
  std::printf("  %-22s median %6.2f ms   p90 %6.2f ms   max %6.2f ms   (n=%zu)\n", what, v[v.size() / 2],
              v[std::min(v.size() - 1, v.size() * 9 / 10)], v.back(), v.size());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int idleSeconds = 5, keys = 40, period = AudioEngineOptions{}.periodFrames;
  std::string monitor;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--idle")
      idleSeconds = std::atoi(argv[i + 1]);
    else if (a == "--keys")
      keys = std::atoi(argv[i + 1]);
    else if (a == "--period")
      period = std::atoi(argv[i + 1]);
    else if (a == "--monitor")
      monitor = argv[i + 1];
  }

  QTemporaryDir dir;
  writeClickPack(dir.path());
  AudioEngineOptions options;
  options.periodFrames = period;
  auto engine = std::dynamic_pointer_cast<MixerAudioEngine>(std::shared_ptr<AudioEngine>(createAudioEngine(options)));
  Observable<CacheState> cacheState{CacheState{}};
  QtTimerSource timers;
  SoundHandler handler(engine, cacheState, timers, SoundAssetDir(dir.path()));
  handler.init();
  bool loaded = false;
  auto load = [&]() -> QCoro::Task<> {
    try {
      co_await handler.loadConfig("assets/sounds/click/config.json");
    } catch (...) {
    }
    loaded = true;
  };
  auto loading = load();
  pumpUntil([&] { return loaded; }, std::chrono::seconds(10));
  if (!engine->isInitialised() || !handler.hasSingleSource()) {
    std::fprintf(stderr, "no audio device (set SDL_AUDIODRIVER, see bench/sound/run.sh)\n");
    return 1;
  }
  std::unique_ptr<MonitorRecorder> recorder;

  auto pressA = [&]() -> Sample {
    const std::uint64_t onsets = engine->mixer().onsetCount();
    const std::size_t heard = recorder ? recorder->count() : 0;
    const std::int64_t t0 = nowNs();
    auto task = handler.playKey(KeyCode::KeyA);
    Sample s{-1, -1};
    if (pumpUntil([&] { return engine->mixer().onsetCount() > onsets; }, std::chrono::seconds(1)))
      s.mixer = ms(engine->mixer().lastOnsetNs() - t0);
    if (recorder && pumpUntil([&] { return recorder->count() > heard; }, std::chrono::milliseconds(80)))
      s.monitor = ms(recorder->onset(heard) - t0);
    return s;
  };

  std::printf("period %d frames (%.2f ms) at 48 kHz, driver %s\n", period, period / 48.0,
              qgetenv("SDL_AUDIODRIVER").isEmpty() ? "default" : qgetenv("SDL_AUDIODRIVER").constData());

  // Idle: the device stays open and running; what does that cost? Measured before the monitor
  // recorder starts, with a plain sleep: the event loop has nothing to do meanwhile.
  const double idleCpu0 = cpuSeconds();
  const auto idleStart = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  QCoreApplication::processEvents();
  const double idleCpu = (cpuSeconds() - idleCpu0) / std::chrono::duration<double>(Clock::now() - idleStart).count();

  if (!monitor.empty()) recorder = std::make_unique<MonitorRecorder>(monitor);
  std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
  QCoreApplication::processEvents();

  const Sample first = pressA();
  std::printf("first key after %d s idle: mixer %.2f ms", idleSeconds, first.mixer);
  if (recorder) std::printf(", monitor %.2f ms", first.monitor);
  std::printf("\n");

  // Typing: 10 keys a second.
  std::vector<double> mixer, mon;
  const auto runStart = Clock::now() + std::chrono::milliseconds(200);  // the first key has faded
  for (int i = 0; i < keys; ++i) {
    const auto due = runStart + std::chrono::milliseconds(100 * i);
    pumpUntil([&] { return Clock::now() >= due; }, std::chrono::seconds(2));
    const Sample s = pressA();
    if (std::getenv("BENCH_VERBOSE")) std::printf("key %d: mixer %.2f monitor %.2f\n", i, s.mixer, s.monitor);
    if (s.mixer >= 0) mixer.push_back(s.mixer);
    if (s.monitor >= 0) mon.push_back(s.monitor);
  }

  // CPU while typing, without the measuring above: a key every 100 ms, the loop idle between.
  recorder.reset();
  const double runCpu0 = cpuSeconds();
  const auto cpuStart = Clock::now();
  for (int i = 0; i < keys; ++i) {
    std::this_thread::sleep_until(cpuStart + std::chrono::milliseconds(100 * i));
    QCoreApplication::processEvents();
    auto task = handler.playKey(KeyCode::KeyA);
  }
  std::this_thread::sleep_until(cpuStart + std::chrono::milliseconds(100 * keys));
  QCoreApplication::processEvents();
  const double runCpu = (cpuSeconds() - runCpu0) / std::chrono::duration<double>(Clock::now() - cpuStart).count();

  std::printf("%d keys at 10 keys/s:\n", keys);
  summary("key -> mixer", mixer);
  summary("key -> monitor", mon);
  std::printf("CPU of this process: idle %.2f %% of a core, typing %.2f %% of a core\n", idleCpu * 100, runCpu * 100);
  return 0;
}
