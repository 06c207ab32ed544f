// The audio path's floor: the least a key sound can take on this sound server. When X reports a key
// press (XInput2 raw events), a 10 ms click goes out on a PulseAudio stream with a 5 ms target
// latency. Two ways:
//
// - playing (the default): the stream plays silence without pause, written 1 ms at a time, and the
//   next 1 ms block after a key carries the click. So the click is written within about 2 ms of the
//   key and then waits only for the stream's buffer and the sink.
// - resting (--rest-after MS): the stream is closed once MS have passed without a key, so that the
//   sound server and the sink can rest, as a program that costs nothing while idle must; the
//   connection to the server stays. A key after a rest opens a new stream and the click is the first
//   thing written to it. Its first key after a rest is what resting costs at the least.
//
//   bench_floor_client [--rest-after MS]        (PULSE_SERVER and DISPLAY say where)

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <pulse/error.h>
#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int rate = 48000;
constexpr int clickFrames = 480;  // 10 ms
const pa_sample_spec format{PA_SAMPLE_S16NE, rate, 2};

// The rest of the click (`clickLeft` frames), then silence, into `frames` stereo frames.
void fill(std::int16_t* out, int frames, int& clickLeft) {
  for (int f = 0; f < frames; ++f) {
    const std::int16_t v = clickLeft > 0 ? std::int16_t((clickLeft % 2 ? 1 : -1) * 12000) : 0;
    out[std::size_t(f) * 2] = out[std::size_t(f) * 2 + 1] = v;
    if (clickLeft > 0) --clickLeft;
  }
}

pa_buffer_attr shortBuffer() {
  pa_buffer_attr attr{};
  attr.maxlength = std::uint32_t(-1);
  attr.tlength = std::uint32_t(pa_usec_to_bytes(5000, &format));
  attr.prebuf = std::uint32_t(-1);
  attr.minreq = std::uint32_t(-1);
  attr.fragsize = std::uint32_t(-1);
  return attr;
}

// Calls `onKey` for every key press X reports, for ever.
[[noreturn]] void listenForKeys(Display* dpy, int xiOpcode, const std::function<void()>& onKey) {
  for (;;) {
    XEvent ev;
    XNextEvent(dpy, &ev);
    if (ev.xcookie.type == GenericEvent && ev.xcookie.extension == xiOpcode && XGetEventData(dpy, &ev.xcookie)) {
      if (ev.xcookie.evtype == XI_RawKeyPress) onKey();
      XFreeEventData(dpy, &ev.xcookie);
    }
  }
}

int runPlaying(Display* dpy, int xiOpcode) {
  const pa_buffer_attr attr = shortBuffer();
  int err = 0;
  pa_simple* stream =
      pa_simple_new(nullptr, "floor client", PA_STREAM_PLAYBACK, nullptr, "click", &format, nullptr, &attr, &err);
  if (!stream) {
    std::fprintf(stderr, "no sound server: %s\n", pa_strerror(err));
    return 1;
  }
  std::atomic<int> pending{0};
  std::thread writer([&] {
    constexpr int block = 48;  // 1 ms
    std::vector<std::int16_t> samples(block * 2);
    int clickLeft = 0;
    for (;;) {
      if (pending.exchange(0) > 0) clickLeft = clickFrames;
      fill(samples.data(), block, clickLeft);
      if (pa_simple_write(stream, samples.data(), samples.size() * sizeof(std::int16_t), &err) < 0) return;
    }
  });
  listenForKeys(dpy, xiOpcode, [&] { pending = 1; });
}

// The resting floor: everything runs on libpulse's loop thread, the key handler takes its lock.
class RestingFloor {
 public:
  explicit RestingFloor(int restAfterMs) : restAfterMs_(restAfterMs) {}

  bool connect() {
    loop_ = pa_threaded_mainloop_new();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "floor client");
    pa_context_set_state_callback(
        context_,
        [](pa_context*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
        loop_);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    pa_threaded_mainloop_lock(loop_);
    pa_threaded_mainloop_start(loop_);
    pa_context_state_t state;
    while ((state = pa_context_get_state(context_)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state))
      pa_threaded_mainloop_wait(loop_);
    pa_threaded_mainloop_unlock(loop_);
    return state == PA_CONTEXT_READY;
  }

  void onKey() {
    pa_threaded_mainloop_lock(loop_);
    clickLeft_ = clickFrames;
    if (!stream_) openStream();
    // Rest once the click has played and then nothing came for restAfterMs_.
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    timeval at{};
    pa_gettimeofday(&at);
    pa_timeval_add(&at, pa_usec_t(restAfterMs_ + 10) * PA_USEC_PER_MSEC);
    if (restTimer_)
      api->time_restart(restTimer_, &at);
    else
      restTimer_ = api->time_new(api, &at, &RestingFloor::onRest, this);
    pa_threaded_mainloop_unlock(loop_);
  }

 private:
  void openStream() {
    stream_ = pa_stream_new(context_, "click", &format, nullptr);
    pa_stream_set_write_callback(stream_, &RestingFloor::onWrite, this);
    const pa_buffer_attr attr = shortBuffer();
    pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr);
  }

  static void onWrite(pa_stream* stream, std::size_t bytes, void* self) {
    auto* floor = static_cast<RestingFloor*>(self);
    void* data = nullptr;
    if (pa_stream_begin_write(stream, &data, &bytes) < 0 || !data) return;
    const int frames = int(bytes / 4);
    fill(static_cast<std::int16_t*>(data), frames, floor->clickLeft_);
    pa_stream_write(stream, data, std::size_t(frames) * 4, nullptr, 0, PA_SEEK_RELATIVE);
  }

  static void onRest(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
    auto* floor = static_cast<RestingFloor*>(self);
    if (!floor->stream_) return;
    pa_stream_set_write_callback(floor->stream_, nullptr, nullptr);
    pa_stream_disconnect(floor->stream_);
    pa_stream_unref(floor->stream_);
    floor->stream_ = nullptr;
  }

  int restAfterMs_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_time_event* restTimer_ = nullptr;
  int clickLeft_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int restAfterMs = 0;
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::strcmp(argv[i], "--rest-after") == 0) restAfterMs = std::atoi(argv[i + 1]);

  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  int xiOpcode = 0, event = 0, error = 0;
  if (!XQueryExtension(dpy, "XInputExtension", &xiOpcode, &event, &error)) return 1;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
  XISelectEvents(dpy, DefaultRootWindow(dpy), &mask, 1);
  XFlush(dpy);

  if (restAfterMs <= 0) return runPlaying(dpy, xiOpcode);
  RestingFloor floor(restAfterMs);
  if (!floor.connect()) {
    std::fprintf(stderr, "no sound server\n");
    return 1;
  }
  listenForKeys(dpy, xiOpcode, [&] { floor.onKey(); });
}
