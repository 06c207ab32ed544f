#include "platform/x11/x11_input_hook.h"

#include "core/timer_source.h"
#include "platform/held_keys.h"
#include "platform/linux/arrival_watch.h"
#include "platform/xkb/keysym_map.h"

#include <QSocketNotifier>


#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>

// X's own KeyCode typedef would clash with ours: rename it while its headers are read.
// Nothing of Qt may be included after these headers (they define None, Bool, Status, ...).
#define KeyCode XKeyCode
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#undef KeyCode

namespace {

using std::chrono::milliseconds;

class X11InputHook final : public InputHook {
 public:
  explicit X11InputHook(TimerSource* timers) : held_(timers) {}

  ~X11InputHook() override {
    inputWatch_.reset();
    held_.stopRepeat();
    notifier_.reset();
    if (keymap_) XkbFreeKeyboard(keymap_, 0, True);
    if (dpy_) XCloseDisplay(dpy_);
  }

  bool initialize() override {
    if (dpy_) return true;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    if (!connect(dpy)) {
      XCloseDisplay(dpy);
      return false;
    }
    dpy_ = dpy;
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(dpy_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });
    // Setting up made round trips, which may already have queued events that the socket will
    // not announce again.
    drain();
    return true;
  }

  void addKeyListener(std::function<void(const KeyEvent&)> listener) override {
    keyListeners_.push_back(std::move(listener));
    if (dpy_ && keyListeners_.size() == 1) reselect();
  }
  void addMouseListener(std::function<void(const MouseEvent&)> listener) override {
    mouseListeners_.push_back(std::move(listener));
    if (dpy_ && mouseListeners_.size() == 1) reselect();
  }

  // Whatever reaches this connection wakes the watch: the raw input selected (presses and releases),
  // and now and then a keyboard notification.
  void watchInput(std::function<void()> onInput) override {
    inputWatch_.reset();
    if (onInput && dpy_) inputWatch_ = std::make_unique<ArrivalWatch>(ConnectionNumber(dpy_), std::move(onInput));
  }

 private:
  // Selects the raw input of every master device and the keyboard notifications that the key
  // identity and the repeat depend on; false when the server lacks XInput2 or XKB.
  bool connect(Display* dpy) {
    int event = 0;
    int error = 0;
    if (!XQueryExtension(dpy, "XInputExtension", &xiOpcode_, &event, &error)) return false;
    int major = 2;
    int minor = 2;
    if (XIQueryVersion(dpy, &major, &minor) != Success || major < 2) return false;

    int xkbOpcode = 0;
    int xkbMajor = XkbMajorVersion;
    int xkbMinor = XkbMinorVersion;
    if (!XkbQueryExtension(dpy, &xkbOpcode, &xkbEventBase_, &error, &xkbMajor, &xkbMinor)) return false;

    keymap_ = XkbGetMap(dpy, XkbAllClientInfoMask, XkbUseCoreKbd);
    if (!keymap_) return false;
    XkbStateRec state;
    if (XkbGetState(dpy, XkbUseCoreKbd, &state) == Success) group_ = state.group;
    readRepeatControls(dpy);

    constexpr unsigned long xkbEvents = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    XkbSelectEvents(dpy, XkbUseCoreKbd, xkbEvents, xkbEvents);
    XkbSelectEventDetails(dpy, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
    constexpr unsigned long repeatControls = XkbRepeatKeysMask | XkbPerKeyRepeatMask | XkbControlsEnabledMask;
    XkbSelectEventDetails(dpy, XkbUseCoreKbd, XkbControlsNotify, repeatControls, repeatControls);

    return selectRawEvents(dpy);
  }

  void reselect() {
    selectRawEvents(dpy_);
    drain();  // the round trip may have queued events that the socket will not announce again
  }

  // Only the raw events someone listens to: a window that follows the pointer is not woken by
  // every key, nor the keystroke window by every pointer move.
  bool selectRawEvents(Display* dpy) {
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> mask{};
    if (!keyListeners_.empty()) {
      XISetMask(mask.data(), XI_RawKeyPress);
      XISetMask(mask.data(), XI_RawKeyRelease);
    }
    if (!mouseListeners_.empty()) {
      XISetMask(mask.data(), XI_RawMotion);
      XISetMask(mask.data(), XI_RawButtonPress);
      XISetMask(mask.data(), XI_RawButtonRelease);
    }
    XIEventMask eventMask{XIAllMasterDevices, static_cast<int>(mask.size()), mask.data()};
    if (XISelectEvents(dpy, DefaultRootWindow(dpy), &eventMask, 1) != Success) return false;
    XSync(dpy, False);
    return true;
  }

  void readRepeatControls(Display* dpy) {
    XkbDescPtr desc = XkbAllocKeyboard();
    if (!desc) return;
    if (XkbGetControls(dpy, XkbRepeatKeysMask | XkbPerKeyRepeatMask | XkbControlsEnabledMask, desc) == Success &&
        desc->ctrls) {
      repeatEnabled_ = (desc->ctrls->enabled_ctrls & XkbRepeatKeysMask) != 0;
      repeatDelay_ = milliseconds(desc->ctrls->repeat_delay);
      repeatInterval_ = milliseconds(std::max<unsigned>(desc->ctrls->repeat_interval, 1));
      std::memcpy(perKeyRepeat_.data(), desc->ctrls->per_key_repeat, perKeyRepeat_.size());
    }
    XkbFreeKeyboard(desc, XkbAllComponentsMask, True);
  }

  // Every queued event is handled here: events that an earlier round trip moved into Xlib's
  // queue never show up on the socket again, so draining the socket alone would leave them.
  void drain() {
    if (draining_) return;  // a listener running a nested loop: the outer drain goes on
    draining_ = true;
    while (XPending(dpy_)) {
      XEvent event;
      XNextEvent(dpy_, &event);
      if (event.type == xkbEventBase_) {
        handleXkb(reinterpret_cast<const XkbEvent&>(event));
        continue;
      }
      XGenericEventCookie* cookie = &event.xcookie;
      if (cookie->type != GenericEvent || cookie->extension != xiOpcode_) continue;
      if (!XGetEventData(dpy_, cookie)) continue;
      handleRaw(cookie->evtype, *static_cast<const XIRawEvent*>(cookie->data));
      XFreeEventData(dpy_, cookie);
    }
    flushMotion();
    draining_ = false;
  }

  void handleXkb(const XkbEvent& event) {
    switch (event.any.xkb_type) {
      case XkbStateNotify:
        group_ = event.state.group;
        break;
      case XkbMapNotify:
      case XkbNewKeyboardNotify:
        if (XkbDescPtr fresh = XkbGetMap(dpy_, XkbAllClientInfoMask, XkbUseCoreKbd)) {
          XkbFreeKeyboard(keymap_, 0, True);
          keymap_ = fresh;
        }
        readRepeatControls(dpy_);
        break;
      case XkbControlsNotify:
        readRepeatControls(dpy_);
        break;
      default:
        break;
    }
  }

  void handleRaw(int type, const XIRawEvent& raw) {
    switch (type) {
      case XI_RawKeyPress:
        if (!keyListeners_.empty()) keyPressed(raw.detail);
        break;
      case XI_RawKeyRelease:
        if (!keyListeners_.empty()) keyReleased(raw.detail);
        break;
      case XI_RawMotion:
        motionPending_ = !mouseListeners_.empty();
        break;
      case XI_RawButtonPress:
      case XI_RawButtonRelease:
        if (!mouseListeners_.empty()) buttonEvent(raw.detail, type == XI_RawButtonPress);
        break;
      default:
        break;
    }
  }

  // --- Keys ---

  void keyPressed(int keycode) {
    // A new press ends the repeat of the key held before it, whatever the new one is.
    held_.stopRepeat();
    const std::optional<Key> key = identify(keycode);
    if (!key) return;
    std::optional<HeldKeys::Repeat> repeat;
    if (repeats(keycode)) repeat = HeldKeys::Repeat{repeatDelay_, repeatInterval_};
    held_.press(keycode, *key, repeat, [this](Key k) { deliverKey(KeyEvent::Type::down, k); });
    deliverKey(KeyEvent::Type::down, *key, keysymOf(keycode, group_, 0) == XK_ISO_Level3_Shift);
  }

  void keyReleased(int keycode) {
    // Releases of keys never seen going down (XTEST sends some) are not passed on.
    if (const std::optional<Key> key = held_.release(keycode)) deliverKey(KeyEvent::Type::up, *key);
  }

  bool repeats(int keycode) const {
    if (!repeatEnabled_ || keycode < 0 || keycode >= 256) return false;
    return (perKeyRepeat_[static_cast<std::size_t>(keycode) / 8] >> (keycode % 8)) & 1;
  }

  // What the layout in force types on the key unshifted: the key of the label table, or the
  // character it types (Ж, ö, é, #, a dead key's accent), sounding like the key at its place.
  std::optional<Key> identify(int keycode) const { return keyFromLayout(keysymOf(keycode, group_, 0), keycode); }

  // The keysym at (group, level) of a key; a group beyond the key's own groups is brought into
  // range the way the key's group info says, as the server does.
  unsigned long keysymOf(int keycode, int group, int level) const {
    if (keycode < keymap_->min_key_code || keycode > keymap_->max_key_code) return NoSymbol;
    const auto kc = static_cast<XKeyCode>(keycode);
    const int groups = XkbKeyNumGroups(keymap_, kc);
    if (groups == 0) return NoSymbol;
    if (group >= groups) {
      const unsigned char info = XkbKeyGroupInfo(keymap_, kc);
      switch (XkbOutOfRangeGroupAction(info)) {
        case XkbRedirectIntoRange:
          group = XkbOutOfRangeGroupNumber(info);
          if (group >= groups) group = 0;
          break;
        case XkbClampIntoRange:
          group = groups - 1;
          break;
        default:
          group %= groups;
          break;
      }
    }
    if (level >= XkbKeyGroupWidth(keymap_, kc, group)) return NoSymbol;
    return XkbKeySymEntry(keymap_, kc, level, group);
  }

  void deliverKey(KeyEvent::Type type, Key key, bool altGraph = false) {
    const KeyEvent event{type, key, altGraph};
    // A deque keeps each listener in place should one register another while it runs.
    for (std::size_t i = 0; i < keyListeners_.size(); ++i) keyListeners_[i](event);
  }

  // --- Pointer ---

  void buttonEvent(int button, bool press) {
    MouseEvent event{MouseEvent::Kind::buttonDown};
    switch (button) {
      case 1:
        event.button = MouseButton::left;
        break;
      case 2:
        event.button = MouseButton::middle;
        break;
      case 3:
        event.button = MouseButton::right;
        break;
      case 4:
      case 5:
      case 6:
      case 7:
        if (!press) return;  // a wheel step is one press and release: report it once
        event.kind = MouseEvent::Kind::wheel;
        break;
      default:
        return;
    }
    if (event.kind != MouseEvent::Kind::wheel)
      event.kind = press ? MouseEvent::Kind::buttonDown : MouseEvent::Kind::buttonUp;
    // Moves that came before the button reach the listeners before it.
    flushMotion();
    queryPointer(event);
    deliverMouse(event);
  }

  // Raw motion carries device deltas, not a position: the pointer's root position is asked
  // once for the moves of one batch of events, which all end at that position anyway.
  void flushMotion() {
    if (!motionPending_) return;
    motionPending_ = false;
    MouseEvent event{MouseEvent::Kind::moved};
    if (!queryPointer(event)) return;
    deliverMouse(event);
  }

  bool queryPointer(MouseEvent& event) {
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int winX = 0;
    int winY = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(dpy_, DefaultRootWindow(dpy_), &root, &child, &rootX, &rootY, &winX, &winY, &buttons))
      return false;
    event.x = rootX;
    event.y = rootY;
    return true;
  }

  void deliverMouse(const MouseEvent& event) {
    for (std::size_t i = 0; i < mouseListeners_.size(); ++i) mouseListeners_[i](event);
  }

  Display* dpy_ = nullptr;
  int xiOpcode_ = 0;
  int xkbEventBase_ = -1;
  XkbDescPtr keymap_ = nullptr;
  int group_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;
  bool draining_ = false;
  std::unique_ptr<ArrivalWatch> inputWatch_;

  // X keycodes that are down, and the repeat of the last one.
  HeldKeys held_;
  bool repeatEnabled_ = true;
  milliseconds repeatDelay_{660};
  milliseconds repeatInterval_{40};
  std::array<unsigned char, XkbPerKeyBitArraySize> perKeyRepeat_{};

  bool motionPending_ = false;

  std::deque<std::function<void(const KeyEvent&)>> keyListeners_;
  std::deque<std::function<void(const MouseEvent&)>> mouseListeners_;
};

}  // namespace

std::unique_ptr<InputHook> createX11InputHook(TimerSource* timers) { return std::make_unique<X11InputHook>(timers); }
