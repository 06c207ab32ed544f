// Latency of a key's sound and the CPU the audio path costs.
//
// For each key press: the time from the key reaching SoundHandler::playKey to the mixer handing
// out the first non-silent frame of it and, with --monitor, to that sound arriving at a PulseAudio
// monitor source (recorded with parec). Measured for the first key after an idle pause and over a
// run of keys at 10 per second; CPU of this process (and of the sound server, with --server-pid)
// while idle and while typing.
//
//   bench_sound_latency [--output pulse|sdl] [--latency FRAMES] [--request FRAMES] [--period FRAMES]
//                       [--idle S] [--rests N] [--keys N] [--monitor SOURCE] [--server-pid PID]
//
// --rests N measures N first keys, each after its own idle pause of --idle seconds and a random
// 0-19 ms (default 1).
//
// --output pulse (the default) is the PulseAudio stream with its target latency and smallest
// request; sdl is the SDL device with its period (SDL_AUDIODRIVER picks the driver).
//
// bench/sound/run.sh starts a private PulseAudio with a null sink and runs this against it.

#include <sndfile.h>
#include <sys/resource.h>
#include <unistd.h>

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

#include "../common/jittered_rest.h"
#include "../common/monitor_recorder.h"
#include "audio/mixer_audio_engine.h"
#include "core/timer_source.h"
#include "key_overlay/sound_handler.h"
#include "platform/pulse/pulse_audio_output.h"
#include "platform/sdl/sdl_audio_output.h"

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

// User + system time of another process, from /proc (10 ms ticks); 0 without one.
double processCpuSeconds(int pid) {
  if (pid <= 0) return 0;
  QFile f(QString("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray stat = f.readAll();
  const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
  return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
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
  int idleSeconds = 5, rests = 1, keys = 40, period = AudioEngineOptions{}.periodFrames, serverPid = 0;
  PulseAudioOutput::Config pulse;
  std::string monitor, output = "pulse";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--idle")
      idleSeconds = std::atoi(argv[i + 1]);
    else if (a == "--rests")
      rests = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--keys")
      keys = std::atoi(argv[i + 1]);
    else if (a == "--period")
      period = std::atoi(argv[i + 1]);
    else if (a == "--latency")
      pulse.latencyFrames = std::atoi(argv[i + 1]);
    else if (a == "--request")
      pulse.requestFrames = std::atoi(argv[i + 1]);
    else if (a == "--output")
      output = argv[i + 1];
    else if (a == "--monitor")
      monitor = argv[i + 1];
    else if (a == "--server-pid")
      serverPid = std::atoi(argv[i + 1]);
  }
  QTemporaryDir dir;
  writeClickPack(dir.path());
  AudioEngineOptions options;
  options.periodFrames = period;
  std::unique_ptr<AudioOutput> device;
  if (output == "sdl")
    device = std::make_unique<SdlAudioOutput>();
  else
    device = std::make_unique<PulseAudioOutput>(pulse);
  auto engine = std::make_shared<MixerAudioEngine>(std::move(device), options);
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
    std::fprintf(stderr, "no audio device (see bench/sound/run.sh)\n");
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

  if (output == "sdl")
    std::printf("SDL device, period %d frames (%.2f ms) at 48 kHz, driver %s\n", period, period / 48.0,
                qgetenv("SDL_AUDIODRIVER").isEmpty() ? "default" : qgetenv("SDL_AUDIODRIVER").constData());
  else
    std::printf("PulseAudio stream, target latency %d frames (%.2f ms), requests from %d frames (%.2f ms)\n",
                pulse.latencyFrames, pulse.latencyFrames / 48.0, pulse.requestFrames, pulse.requestFrames / 48.0);

  // Idle: once the output has rested (the device open, nothing playing), what does it cost us and
  // the sound server? Measured before the monitor recorder starts, with a plain sleep: the event
  // loop has nothing to do meanwhile.
  pumpUntil([&] { return engine->output().resting(); }, options.restAfter + std::chrono::seconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double idleCpu0 = cpuSeconds(), idleServer0 = processCpuSeconds(serverPid);
  const auto idleStart = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(5));
  QCoreApplication::processEvents();
  const double idleSpan = std::chrono::duration<double>(Clock::now() - idleStart).count();
  const double idleCpu = (cpuSeconds() - idleCpu0) / idleSpan;
  const double idleServer = (processCpuSeconds(serverPid) - idleServer0) / idleSpan;

  if (!monitor.empty()) recorder = std::make_unique<MonitorRecorder>(monitor);
  JitteredRest rest;
  std::vector<double> firstMixer, firstMonitor;
  for (int r = 0; r < rests; ++r) {
    std::this_thread::sleep_for(rest(idleSeconds));
    QCoreApplication::processEvents();
    const Sample first = pressA();
    std::printf("first key after %d s idle: mixer %.2f ms", idleSeconds, first.mixer);
    if (recorder) std::printf(", monitor %.2f ms", first.monitor);
    std::printf("\n");
    std::fflush(stdout);
    if (first.mixer >= 0) firstMixer.push_back(first.mixer);
    if (first.monitor >= 0) firstMonitor.push_back(first.monitor);
  }
  if (rests > 1) {
    std::printf("%d first keys after %d s idle:\n", rests, idleSeconds);
    summary("key -> mixer", firstMixer);
    summary("key -> monitor", firstMonitor);
  }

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
  const double runCpu0 = cpuSeconds(), runServer0 = processCpuSeconds(serverPid);
  const auto cpuStart = Clock::now();
  for (int i = 0; i < keys; ++i) {
    std::this_thread::sleep_until(cpuStart + std::chrono::milliseconds(100 * i));
    QCoreApplication::processEvents();
    auto task = handler.playKey(KeyCode::KeyA);
  }
  std::this_thread::sleep_until(cpuStart + std::chrono::milliseconds(100 * keys));
  QCoreApplication::processEvents();
  const double runSpan = std::chrono::duration<double>(Clock::now() - cpuStart).count();
  const double runCpu = (cpuSeconds() - runCpu0) / runSpan;
  const double runServer = (processCpuSeconds(serverPid) - runServer0) / runSpan;

  std::printf("%d keys at 10 keys/s:\n", keys);
  summary("key -> mixer", mixer);
  summary("key -> monitor", mon);
  std::printf("CPU of this process: idle %.2f %% of a core, typing %.2f %% of a core\n", idleCpu * 100, runCpu * 100);
  if (serverPid > 0)
    std::printf("CPU of the sound server: idle %.2f %% of a core, typing %.2f %% of a core\n", idleServer * 100,
                runServer * 100);
  return 0;
}
