#pragma once
// The X11 window that has the keyboard focus, with the process that owns it (_NET_WM_PID) and its
// WM_CLASS, on a connection of its own. Once the server has named the focused window, that window
// is watched: the X server tells it when the focus leaves it (FocusOut, also for a keyboard grab)
// or it goes (DestroyNotify, UnmapNotify), and until one of those is seen asking costs no round
// trip, only a look at what the connection has received. The owner and class are looked up again
// only when the focus moved to another window. Where the focus follows the pointer (no window
// manager set one), the top-level window under the pointer is watched the same way, for the pointer
// leaving it.

#include <sys/types.h>

#include <cstdint>
#include <string>

struct xcb_connection_t;

struct FocusedWindow {
  std::uint32_t window = 0;  // 0: nothing has the focus, or no X server
  pid_t pid = 0;             // 0: the window does not say
  std::string instance;      // WM_CLASS, first part
  std::string windowClass;   // WM_CLASS, second part
};

class X11FocusedWindow {
 public:
  // Connects to the display named by DISPLAY.
  X11FocusedWindow();
  X11FocusedWindow(const X11FocusedWindow&) = delete;
  X11FocusedWindow& operator=(const X11FocusedWindow&) = delete;
  ~X11FocusedWindow();

  bool isConnected() const { return connection_ != nullptr; }
  // Asks the server which window has the focus now.
  const FocusedWindow& current() {
    ask();
    return answer();
  }
  // The same in two halves, so that other work can run while the question travels: ask() sends it,
  // answer() waits for the reply. Until then last() is the answer before.
  void ask();
  const FocusedWindow& answer();
  const FocusedWindow& last() const { return focused_; }
  // The connection's descriptor, for a notifier that calls takeEvents() when it is readable; -1
  // without a connection.
  int fileDescriptor() const;
  // Takes what the server sent, so that it does not pile up between keys.
  void takeEvents();
  // Whether the focused window is being watched, so that asking needs no round trip (for tests).
  bool watching() const { return watched_ != 0; }

 private:
  void describe(std::uint32_t focus);
  void watch(std::uint32_t window, bool followsPointer);
  std::uint32_t atom(const char* name);

  xcb_connection_t* connection_ = nullptr;
  std::uint32_t root_ = 0;
  std::uint32_t netWmPid_ = 0;
  unsigned int pending_ = 0;  // the sequence number of the question on its way, 0 for none
  std::uint32_t watched_ = 0;   // the focused window while nothing says the focus left it
  std::uint32_t selected_ = 0;  // the window whose events we asked for last
  bool followsPointer_ = false;  // watched_ is the window under the pointer
  bool rootSelected_ = false;
  FocusedWindow focused_;
};
