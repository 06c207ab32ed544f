#include "platform/pulse/pulse_audio_output.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int frameBytes = int(sizeof(std::int16_t)) * 2;
constexpr int openTimeoutMs = 3000;

std::int64_t monotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

timeval inMs(int ms) {
  timeval tv{};
  pa_gettimeofday(&tv);
  pa_timeval_add(&tv, pa_usec_t(ms) * PA_USEC_PER_MSEC);
  return tv;
}

pa_buffer_attr bufferAttr(int latencyFrames, int requestFrames) {
  pa_buffer_attr attr{};
  attr.maxlength = std::uint32_t(-1);
  attr.tlength = std::uint32_t(latencyFrames * frameBytes);
  attr.prebuf = std::uint32_t(-1);
  attr.minreq = std::uint32_t(requestFrames * frameBytes);
  attr.fragsize = std::uint32_t(-1);
  return attr;
}

// Sets a timer to fire `ms` from now, making it on first use.
void arm(pa_mainloop_api* api, pa_time_event*& timer, int ms, pa_time_event_cb_t fire, void* self) {
  const timeval at = inMs(ms);
  if (timer)
    api->time_restart(timer, &at);
  else
    timer = api->time_new(api, &at, fire, self);
}

void forget(pa_operation* operation) {
  if (operation) pa_operation_unref(operation);
}

// Holds the main loop's lock for a scope.
class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

}  // namespace

PulseAudioOutput::PulseAudioOutput(Config config) : config_(std::move(config)) {}

PulseAudioOutput::~PulseAudioOutput() { close(); }

void PulseAudioOutput::notify(const std::string& line) const {
  if (config_.notice) {
    config_.notice(line);
    return;
  }
  const std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

bool PulseAudioOutput::open(AudioMixer& mixer, const AudioEngineOptions& options) {
  mixer_ = &mixer;
  rest_ = std::make_unique<AudioRest>(std::int64_t(options.restAfter.count()) * mixer.sampleRate() / 1000);
  scratch_.assign(std::size_t(mixer.sampleRate()) * 2, 0);  // one second, for the time the server is away
  loop_ = pa_threaded_mainloop_new();
  if (!loop_) return false;
  if (pa_threaded_mainloop_start(loop_) < 0) {
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    return false;
  }

  bool ok = false;
  {
    LoopLock lock(loop_);
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    bool timedOut = false;
    struct Timeout {
      pa_threaded_mainloop* loop;
      bool* flag;
    } timeout{loop_, &timedOut};
    const timeval deadline = inMs(openTimeoutMs);
    pa_time_event* timer = api->time_new(
        api, &deadline,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
          auto* t = static_cast<Timeout*>(data);
          *t->flag = true;
          pa_threaded_mainloop_signal(t->loop, 0);
        },
        &timeout);
    if (connectContext()) {
      // Wait for the server to answer, or for the context to fail.
      while (!timedOut && context_) {
        const pa_context_state_t cs = pa_context_get_state(context_);
        if (cs == PA_CONTEXT_READY) {
          ok = true;
          break;
        }
        if (!PA_CONTEXT_IS_GOOD(cs)) break;
        pa_threaded_mainloop_wait(loop_);
      }
    }
    api->time_free(timer);
    if (!ok) dropConnection();
  }
  if (!ok) {
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
  }
  return ok;
}

void PulseAudioOutput::close() {
  if (!loop_) return;
  {
    LoopLock lock(loop_);
    closing_ = true;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    for (pa_time_event** timer : {&retry_, &earlyWakeOver_}) {
      if (*timer) api->time_free(*timer);
      *timer = nullptr;
    }
    dropConnection();
  }
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
}

bool PulseAudioOutput::connectContext() {
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Tappora");
  pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "tappora");
  context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Tappora", props);
  pa_proplist_free(props);
  if (!context_) return false;
  pa_context_set_state_callback(context_, &PulseAudioOutput::onContextState, this);
  // Never start a server of our own: without one, the SDL device takes over.
  const char* server = config_.server.empty() ? nullptr : config_.server.c_str();
  if (pa_context_connect(context_, server, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    dropConnection();
    return false;
  }
  return true;
}

void PulseAudioOutput::createStream() {
  const pa_sample_spec format{PA_SAMPLE_S16NE, std::uint32_t(mixer_->sampleRate()), 2};
  stream_ = pa_stream_new(context_, "Typing sounds", &format, nullptr);
  if (!stream_) {
    lose(pa_strerror(pa_context_errno(context_)));
    return;
  }
  pa_stream_set_state_callback(stream_, &PulseAudioOutput::onStreamState, this);
  pa_stream_set_write_callback(stream_, &PulseAudioOutput::onWrite, this);
  // Made while resting, it is the resting stream: corked, with the long buffer.
  streamResting_ = rest_->resting();
  restFilled_ = false;
  wakeDeferred_ = false;
  const pa_buffer_attr attr =
      bufferAttr(streamResting_ ? config_.restLatencyFrames : config_.latencyFrames, config_.requestFrames);
  auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY);
  if (streamResting_) flags = pa_stream_flags_t(flags | PA_STREAM_START_CORKED);
  if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0)
    lose(pa_strerror(pa_context_errno(context_)));
}

// The short buffer again; dropping the silence makes the server ask for a whole short buffer at
// once, and the stream starts with the mix.
void PulseAudioOutput::wakeStream() {
  streamResting_ = false;
  wakeDeferred_ = false;
  const pa_buffer_attr attr = bufferAttr(config_.latencyFrames, config_.requestFrames);
  forget(pa_stream_set_buffer_attr(stream_, &attr, nullptr, nullptr));
  forget(pa_stream_flush(stream_, nullptr, nullptr));
  forget(pa_stream_cork(stream_, 0, nullptr, nullptr));
}

void PulseAudioOutput::dropStream() {
  if (!stream_) return;
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_set_write_callback(stream_, nullptr, nullptr);
  if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
  streamResting_ = false;
}

void PulseAudioOutput::dropConnection() {
  connected_.store(false, std::memory_order_release);
  dropStream();
  if (context_) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
}

void PulseAudioOutput::lose(const std::string& why) {
  const bool wasConnected = connected_.load(std::memory_order_acquire);
  dropConnection();
  if (!everConnected_) {
    pa_threaded_mainloop_signal(loop_, 0);  // open() is waiting and reports the failure
    return;
  }
  if (closing_) return;
  if (wasConnected) {
    losses_.fetch_add(1, std::memory_order_acq_rel);
    awaySinceNs_ = monotonicNs();
    notify("Sounds stopped: the sound server went away (" + why + "); trying to reach it again");
  }
  scheduleRetry();
}

void PulseAudioOutput::scheduleRetry() {
  if (closing_) return;
  arm(pa_threaded_mainloop_get_api(loop_), retry_, config_.retryMs, &PulseAudioOutput::onRetry, this);
}

// While no stream pulls the mix, time still passes for the voices: they play into nothing, so the
// command queue never fills and keys pressed long ago do not all sound at once on return.
void PulseAudioOutput::drainWhileAway() {
  const std::int64_t now = monotonicNs();
  std::int64_t frames = (now - awaySinceNs_) * mixer_->sampleRate() / 1'000'000'000;
  awaySinceNs_ = now;
  const std::int64_t room = std::int64_t(scratch_.size()) / 2;
  do {
    const int n = int(std::min(frames, room));
    mixer_->render(scratch_.data(), n);
    frames -= n;
  } while (frames > 0);
}

void PulseAudioOutput::onRetry(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
  auto* out = static_cast<PulseAudioOutput*>(self);
  out->drainWhileAway();
  if (!out->context_ && !out->connectContext()) out->dropConnection();
  out->scheduleRetry();
}

void PulseAudioOutput::onContextState(pa_context* context, void* self) {
  auto* out = static_cast<PulseAudioOutput*>(self);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
      out->ready();
      break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      out->lose(pa_strerror(pa_context_errno(context)));
      break;
    default:
      break;
  }
}

void PulseAudioOutput::ready() {
  const bool back = everConnected_;
  everConnected_ = true;
  if (back) {
    drainWhileAway();
    if (retry_) {
      pa_threaded_mainloop_get_api(loop_)->time_free(retry_);
      retry_ = nullptr;
    }
  }
  connected_.store(true, std::memory_order_release);
  // Resting from the start, unless a command already waits.
  rest_->restNow(*mixer_);
  createStream();
  if (back) notify("Sounds are back: the sound server is reachable again");
  pa_threaded_mainloop_signal(loop_, 0);
}

void PulseAudioOutput::onStreamState(pa_stream* stream, void* self) {
  auto* out = static_cast<PulseAudioOutput*>(self);
  switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
      // A server that asks for nothing up front leaves nothing to wait for.
      if (out->streamResting_ && pa_stream_writable_size(stream) == 0) {
        out->restFilled_ = true;
        if (out->wakeDeferred_) out->wakeStream();
      }
      break;
    case PA_STREAM_FAILED:
      out->lose(pa_strerror(pa_context_errno(pa_stream_get_context(stream))));
      break;
    default:
      break;
  }
}

void PulseAudioOutput::onRest(pa_mainloop_api*, void* self) {
  auto* out = static_cast<PulseAudioOutput*>(self);
  // A command that came meanwhile has woken the output again: the stream goes on.
  if (!out->rest_->resting()) return;
  out->dropStream();
  out->createStream();
}

void PulseAudioOutput::onWrite(pa_stream*, std::size_t bytes, void* self) { static_cast<PulseAudioOutput*>(self)->write(bytes); }

void PulseAudioOutput::write(std::size_t bytes) {
  // Woken ahead of its command: the request waits for it (onCommandArrived), so the sound is the
  // first thing the stream plays rather than coming after a buffer of silence.
  if (!streamResting_ && rest_->waitingForCommand()) return;
  // A request after the decision to rest, or on the resting stream: fill it with silence and leave
  // the mixer alone; the mix goes on where it stopped once the output is woken.
  const bool silent = streamResting_ || rest_->resting();
  int frames = 0;
  while (bytes >= std::size_t(frameBytes)) {
    void* data = nullptr;
    std::size_t n = bytes;
    if (pa_stream_begin_write(stream_, &data, &n) < 0 || !data) break;
    n -= n % std::size_t(frameBytes);
    if (n == 0) {
      pa_stream_cancel_write(stream_);
      break;
    }
    auto* samples = static_cast<std::int16_t*>(data);
    if (silent)
      std::fill_n(samples, n / sizeof(std::int16_t), std::int16_t(0));
    else
      mixer_->render(samples, int(n / std::size_t(frameBytes)));
    if (pa_stream_write(stream_, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) break;
    bytes -= n;
    frames += int(n / std::size_t(frameBytes));
  }
  if (!silent) mixedFrames_.fetch_add(std::uint64_t(frames), std::memory_order_acq_rel);
  if (streamResting_) {
    restFilled_ = true;
    if (wakeDeferred_) wakeStream();
    return;
  }
  // The resting stream is made from the main loop, outside this callback of the stream.
  if (!silent && rest_->shouldRest(*mixer_, frames))
    pa_mainloop_api_once(pa_threaded_mainloop_get_api(loop_), &PulseAudioOutput::onRest, this);
}

void PulseAudioOutput::wake() {
  if (!loop_ || !rest_) return;
  const AudioRest::Wake how = rest_->takeWake();
  if (how == AudioRest::Wake::none) return;
  LoopLock lock(loop_);
  if (how == AudioRest::Wake::start) {
    resume();
    return;
  }
  // The stream woke ahead of this command and holds the server's request for it. The answer is
  // written on the loop's thread, after the event loop has posted the rest of the key's commands
  // (a voice started paused, moved and un-paused) along with this one.
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  if (earlyWakeOver_) api->time_restart(earlyWakeOver_, nullptr);
  pa_mainloop_api_once(api, &PulseAudioOutput::onCommandArrived, this);
}

void PulseAudioOutput::wakeEarly() {
  if (!loop_ || !rest_ || !rest_->wakeEarly()) return;
  LoopLock lock(loop_);
  arm(pa_threaded_mainloop_get_api(loop_), earlyWakeOver_, config_.earlyWakeMs, &PulseAudioOutput::onEarlyWakeOver,
      this);
  resume();
}

// Starts the output after a rest. The rest may have been decided but not carried out: the stream
// then simply goes on.
void PulseAudioOutput::resume() {
  if (!stream_) {
    if (connected_.load(std::memory_order_acquire)) createStream();
  } else if (streamResting_) {
    if (restFilled_)
      wakeStream();
    else
      wakeDeferred_ = true;
  } else {
    writePending();
  }
}

// Answers what the server has asked for and not yet been given.
void PulseAudioOutput::writePending() {
  if (!stream_ || streamResting_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
  const std::size_t bytes = pa_stream_writable_size(stream_);
  if (bytes != std::size_t(-1) && bytes > 0) write(bytes);
}

void PulseAudioOutput::onCommandArrived(pa_mainloop_api*, void* self) {
  static_cast<PulseAudioOutput*>(self)->writePending();
}

void PulseAudioOutput::onEarlyWakeOver(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
  auto* out = static_cast<PulseAudioOutput*>(self);
  if (out->rest_->giveUpEarlyWake(*out->mixer_)) {
    // Back to the resting stream (none while the server is away: its return makes one).
    if (out->stream_) {
      out->dropStream();
      out->createStream();
    }
  } else if (!out->rest_->resting() && !out->rest_->waitingForCommand()) {
    out->writePending();
  }
}
