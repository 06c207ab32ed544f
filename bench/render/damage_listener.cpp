#include "damage_listener.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <sys/select.h>

#include <string>

void xRoundTrip(void* display) { XSync(static_cast<Display*>(display), False); }

KeyInjector::KeyInjector() : display_(XOpenDisplay(nullptr)) {}

KeyInjector::~KeyInjector() { XCloseDisplay(static_cast<Display*>(display_)); }

void KeyInjector::key(char letter, bool down, bool roundTrip) {
  auto* dpy = static_cast<Display*>(display_);
  const KeySym sym = XStringToKeysym(std::string(1, letter).c_str());
  XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, sym), down ? True : False, CurrentTime);
  if (roundTrip)
    XSync(dpy, False);
  else
    XFlush(dpy);
}

void KeyInjector::pointerAside() {
  auto* dpy = static_cast<Display*>(display_);
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), 0, DisplayHeight(dpy, DefaultScreen(dpy)) / 2, CurrentTime);
  XSync(dpy, False);
}

struct DamageListener::Impl {
  Display* dpy = nullptr;
  int eventBase = 0;
  Damage damage = 0;
};

DamageListener::DamageListener(unsigned long window) : impl_(std::make_unique<Impl>()) {
  impl_->dpy = XOpenDisplay(nullptr);
  int error = 0;
  XDamageQueryExtension(impl_->dpy, &impl_->eventBase, &error);
  impl_->damage =
      XDamageCreate(impl_->dpy, window ? window : DefaultRootWindow(impl_->dpy), XDamageReportRawRectangles);
  XSync(impl_->dpy, False);
  thread_ = std::thread([this] { run(); });
}

DamageListener::~DamageListener() {
  stop_ = true;
  thread_.join();
  XDamageDestroy(impl_->dpy, impl_->damage);
  XCloseDisplay(impl_->dpy);
}

std::optional<DamageListener::Clock::time_point> DamageListener::firstAfter(Clock::time_point t,
                                                                            std::chrono::milliseconds limit) {
  std::lock_guard lock(mutex_);
  for (auto e : events_)
    if (e >= t && e - t <= limit) return e;
  return std::nullopt;
}

void DamageListener::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

void DamageListener::run() {
  Display* dpy = impl_->dpy;
  while (!stop_) {
    if (!XPending(dpy)) {
      // Waits on the connection, waking now and then to see whether to stop.
      fd_set fds;
      FD_ZERO(&fds);
      FD_SET(ConnectionNumber(dpy), &fds);
      timeval tv{0, 20000};
      select(ConnectionNumber(dpy) + 1, &fds, nullptr, nullptr, &tv);
      continue;
    }
    XEvent ev;
    XNextEvent(dpy, &ev);
    if (ev.type == impl_->eventBase + XDamageNotify) {
      const auto now = Clock::now();
      std::lock_guard lock(mutex_);
      events_.push_back(now);
    }
  }
}
