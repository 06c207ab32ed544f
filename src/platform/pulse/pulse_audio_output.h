#pragma once
// The mix on a PulseAudio stream (served by PulseAudio or by PipeWire's PulseAudio service): 16-bit
// stereo with a small target latency. After a quiet stretch the output rests on a stream made for
// waiting: corked, with a long buffer (a corked stream still holds the sink at its latency, so a
// short one would keep the server waking up hundreds of times a second), whose first request is
// answered with silence that never plays. The next command shortens the buffer, flushes the silence
// and uncorks, and the server asks at once for a short buffer, which carries the sound: no new
// stream to set up while a key waits. Woken early (a key seen by the hook, its command still on the
// way through the event loop), the stream wakes the same way but holds the server's request until
// the command is there, so the sound leads the buffer. A server that goes away stops the sounds
// with a console line; the output reconnects on its own and says so when sounds are back.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_rest.h"
#include "audio/audio_output.h"

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

class PulseAudioOutput final : public AudioOutput {
 public:
  struct Config {
    // The server to reach ("unix:/run/user/1000/pulse/native"); empty for the user's own.
    std::string server;
    // Where the lines about losing and regaining the server go; standard output when empty.
    std::function<void(const std::string&)> notice;
    // The stream's target latency (its buffer plus the sink's) and the smallest request, in frames.
    // The server gives the sink half of what is left after two requests: 6 ms and 2 ms leave the
    // sink 1 ms, where 5 ms would leave it 0.5 ms and make the server wake twice as often.
    int latencyFrames = 288;
    int requestFrames = 96;
    // The resting stream's target latency: the sink then needs the server about four times a
    // second (none while a server suspends the idle sink: a corked stream leaves it idle).
    int restLatencyFrames = 24000;
    // How long to wait between attempts to reach a server that went away.
    int retryMs = 1000;
    // How long an early wake waits for its command before the output rests again.
    int earlyWakeMs = 500;
  };

  explicit PulseAudioOutput(Config config);
  PulseAudioOutput() : PulseAudioOutput(Config{}) {}
  ~PulseAudioOutput() override;

  // False when no server answers (nothing is started then, no server is spawned).
  bool open(AudioMixer& mixer, const AudioEngineOptions& options) override;
  void close() override;
  void wake() override;
  void wakeEarly() override;
  std::uint64_t restCount() const override { return rest_ ? rest_->restCount() : 0; }
  bool resting() const override { return rest_ && rest_->resting(); }

  // Whether the server is reachable now, and how many times it was lost.
  bool connected() const { return connected_.load(std::memory_order_acquire); }
  std::uint64_t lossCount() const { return losses_.load(std::memory_order_acquire); }
  // Frames of the mix handed to the server (the resting stream's silence not counted).
  std::uint64_t mixedFrames() const { return mixedFrames_.load(std::memory_order_acquire); }

 private:
  // All of these run on the main loop's thread, or with its lock held.
  bool connectContext();
  void ready();
  void createStream();
  void wakeStream();
  void resume();
  void writePending();
  void dropStream();
  void dropConnection();
  void lose(const std::string& why);
  void scheduleRetry();
  void drainWhileAway();
  void write(std::size_t bytes);
  void notify(const std::string& line) const;

  static void onContextState(pa_context* context, void* self);
  static void onStreamState(pa_stream* stream, void* self);
  static void onWrite(pa_stream* stream, std::size_t bytes, void* self);
  static void onRest(struct pa_mainloop_api* api, void* self);
  static void onCommandArrived(struct pa_mainloop_api* api, void* self);
  static void onEarlyWakeOver(struct pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv, void* self);
  static void onRetry(struct pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv, void* self);

  Config config_;
  AudioMixer* mixer_ = nullptr;
  std::unique_ptr<AudioRest> rest_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_time_event* retry_ = nullptr;
  pa_time_event* earlyWakeOver_ = nullptr;
  // The stream is the resting one; its first request has been answered (a wake waits for that,
  // since a flush gives back only what was written); a wake is waiting.
  bool streamResting_ = false;
  bool restFilled_ = false;
  bool wakeDeferred_ = false;
  bool everConnected_ = false;
  bool closing_ = false;
  std::int64_t awaySinceNs_ = 0;
  std::vector<std::int16_t> scratch_;
  std::atomic<bool> connected_{false};
  std::atomic<std::uint64_t> losses_{0};
  std::atomic<std::uint64_t> mixedFrames_{0};
};
