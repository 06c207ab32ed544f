// The audio path's floor: the least a key sound can take on this sound server. A PulseAudio stream
// with a 5 ms target latency plays silence without pause, written 1 ms at a time; when X reports a
// key press (XInput2 raw events), the next 1 ms block carries a 10 ms click. So the click is written
// within about 2 ms of the key and then waits only for the stream's buffer and the sink.
//
//   bench_floor_client        (PULSE_SERVER and DISPLAY say where)

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

int main() {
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

  const pa_sample_spec format{PA_SAMPLE_S16NE, 48000, 2};
  pa_buffer_attr attr{};
  attr.maxlength = std::uint32_t(-1);
  attr.tlength = std::uint32_t(pa_usec_to_bytes(5000, &format));
  attr.prebuf = std::uint32_t(-1);
  attr.minreq = std::uint32_t(-1);
  attr.fragsize = std::uint32_t(-1);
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
      if (pending.exchange(0) > 0) clickLeft = 480;
      for (int f = 0; f < block; ++f) {
        const std::int16_t v = clickLeft > 0 ? std::int16_t((clickLeft % 2 ? 1 : -1) * 12000) : 0;
        samples[std::size_t(f) * 2] = samples[std::size_t(f) * 2 + 1] = v;
        if (clickLeft > 0) --clickLeft;
      }
      if (pa_simple_write(stream, samples.data(), samples.size() * sizeof(std::int16_t), &err) < 0) return;
    }
  });

  for (;;) {
    XEvent ev;
    XNextEvent(dpy, &ev);
    if (ev.xcookie.type == GenericEvent && ev.xcookie.extension == xiOpcode && XGetEventData(dpy, &ev.xcookie)) {
      if (ev.xcookie.evtype == XI_RawKeyPress) pending = 1;
      XFreeEventData(dpy, &ev.xcookie);
    }
  }
}
