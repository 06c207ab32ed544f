#include "damage_listener.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/Xatom.h>
#include <sys/select.h>

#include <map>
#include <string>

namespace {
// The next event of `dpy` in `ev`: false when none came within 20 ms, so that the caller can see
// whether to stop.
bool nextEvent(Display* dpy, XEvent& ev) {
  if (!XPending(dpy)) {
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(dpy), &fds);
    timeval tv{0, 20000};
    select(ConnectionNumber(dpy) + 1, &fds, nullptr, nullptr, &tv);
    if (!XPending(dpy)) return false;
  }
  XNextEvent(dpy, &ev);
  return true;
}
}  // namespace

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
    XEvent ev;
    if (!nextEvent(dpy, ev)) continue;
    if (ev.type == impl_->eventBase + XDamageNotify) {
      const auto now = Clock::now();
      std::lock_guard lock(mutex_);
      events_.push_back(now);
    }
  }
}

struct ScreenWatch::Impl {
  struct TopLevel {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    bool mapped = false;
  };
  Display* dpy = nullptr;
  int eventBase = 0;
  Damage damage = 0;
  std::vector<Target> targets;
  std::map<Window, TopLevel> windows;

  // The name as its bytes, whatever its type (Qt and GTK write UTF-8): the first of
  // _NET_WM_NAME and WM_NAME that is set.
  void readName(Window w) {
    for (Atom property : {XInternAtom(dpy, "_NET_WM_NAME", False), Atom(XA_WM_NAME)}) {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(dpy, w, property, 0, 256, False, AnyPropertyType, &type, &format, &count, &after,
                             &data) == Success &&
          data) {
        const bool found = format == 8 && count > 0;
        if (found) windows[w].name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (found) return;
      }
    }
  }
  bool matches(const Target& t, const TopLevel& w) const {
    if (!w.mapped || w.width < t.minSide || w.height < t.minSide) return false;
    return t.prefix ? w.name.rfind(t.name, 0) == 0 : w.name == t.name;
  }
};

namespace {
// Errors about windows that went away while we asked about them are expected.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }
}  // namespace

ScreenWatch::ScreenWatch(std::vector<Target> targets) : impl_(std::make_unique<Impl>()), first_(targets.size()) {
  impl_->targets = std::move(targets);
  XSetErrorHandler(ignoreErrors);
  impl_->dpy = XOpenDisplay(nullptr);
  Display* dpy = impl_->dpy;
  const Window root = DefaultRootWindow(dpy);
  int error = 0;
  XDamageQueryExtension(dpy, &impl_->eventBase, &error);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  impl_->damage = XDamageCreate(dpy, root, XDamageReportRawRectangles);
  // The windows that are there already (the compositor's, another program's).
  Window rootReturn = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(dpy, root, &rootReturn, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(dpy, children[i], &a)) continue;
      auto& w = impl_->windows[children[i]];
      w = {{}, a.x, a.y, a.width, a.height, a.map_state == IsViewable};
      XSelectInput(dpy, children[i], PropertyChangeMask);
      impl_->readName(children[i]);
    }
    if (children) XFree(children);
  }
  XSync(dpy, False);
  thread_ = std::thread([this] { run(); });
}

ScreenWatch::~ScreenWatch() {
  stop_ = true;
  thread_.join();
  XDamageDestroy(impl_->dpy, impl_->damage);
  XCloseDisplay(impl_->dpy);
}

std::optional<ScreenWatch::Clock::time_point> ScreenWatch::firstPaint(std::size_t index) {
  std::lock_guard lock(mutex_);
  return first_.at(index);
}

void ScreenWatch::run() {
  Display* dpy = impl_->dpy;
  while (!stop_) {
    XEvent ev;
    if (!nextEvent(dpy, ev)) continue;
    const auto now = Clock::now();
    auto& windows = impl_->windows;
    switch (ev.type) {
      case CreateNotify: {
        const XCreateWindowEvent& c = ev.xcreatewindow;
        windows[c.window] = {{}, c.x, c.y, c.width, c.height, false};
        XSelectInput(dpy, c.window, PropertyChangeMask);
        impl_->readName(c.window);
        break;
      }
      case MapNotify:
        windows[ev.xmap.window].mapped = true;
        impl_->readName(ev.xmap.window);
        break;
      case UnmapNotify:
        windows[ev.xunmap.window].mapped = false;
        break;
      case DestroyNotify:
        windows.erase(ev.xdestroywindow.window);
        break;
      case ConfigureNotify: {
        const XConfigureEvent& c = ev.xconfigure;
        auto& w = windows[c.window];
        w.x = c.x;
        w.y = c.y;
        w.width = c.width;
        w.height = c.height;
        break;
      }
      case PropertyNotify:
        impl_->readName(ev.xproperty.window);
        break;
      default:
        if (ev.type == impl_->eventBase + XDamageNotify) {
          const XRectangle& r = reinterpret_cast<XDamageNotifyEvent&>(ev).area;
          std::lock_guard lock(mutex_);
          for (std::size_t i = 0; i < impl_->targets.size(); ++i) {
            if (first_[i]) continue;
            for (const auto& [id, w] : windows)
              if (impl_->matches(impl_->targets[i], w) && r.x < w.x + w.width && w.x < r.x + r.width &&
                  r.y < w.y + w.height && w.y < r.y + r.height) {
                first_[i] = now;
                break;
              }
          }
        }
    }
  }
}
