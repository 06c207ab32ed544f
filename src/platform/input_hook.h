#pragma once
// The global keyboard and mouse hook: every key and pointer event of the desktop,
// whichever application has the focus, delivered on the window's event loop.

#include "core/key_code.h"

#include <functional>
#include <memory>

struct KeyEvent {
  enum class Type { down, up };
  Type type;
  Key key;
  // The key is the layout's AltGr, which chooses characters (@ on Q in German) and is reported as
  // Right Alt.
  bool altGraph = false;
};

enum class MouseButton { left, right, middle };

struct MouseEvent {
  enum class Kind { moved, buttonDown, buttonUp, wheel };
  Kind kind;
  double x = 0;  // screen position in physical pixels
  double y = 0;
  MouseButton button = MouseButton::left;  // for button events
};

class InputHook {
 public:
  virtual ~InputHook() = default;
  // Connects to the system's input; false when the hook cannot work here.
  virtual bool initialize() = 0;
  virtual void addKeyListener(std::function<void(const KeyEvent&)> listener) = 0;
  virtual void addMouseListener(std::function<void(const MouseEvent&)> listener) = 0;
  // Calls `onInput` on a thread of the hook's own whenever key input reaches the hook, before the
  // event loop delivers it: for work that should start at once, such as waking a resting audio
  // output. It must be quick and thread-safe. An empty function stops the calls.
  virtual void watchInput(std::function<void()> onInput) { (void)onInput; }
};

// The hook for the running platform: the X11 one under the xcb Qt platform, a hook whose
// initialize() fails everywhere else (offscreen, Wayland).
std::unique_ptr<InputHook> createInputHook();
