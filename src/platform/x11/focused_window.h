#pragma once
// The X11 window that has the keyboard focus, with the process that owns it (_NET_WM_PID) and its
// WM_CLASS, on a connection of its own. Asking costs one round trip; the owner and class are
// looked up again only when the focus moved to another window.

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

 private:
  void describe(std::uint32_t focus);
  std::uint32_t atom(const char* name);

  xcb_connection_t* connection_ = nullptr;
  std::uint32_t netWmPid_ = 0;
  unsigned int pending_ = 0;  // the sequence number of the question on its way, 0 for none
  FocusedWindow focused_;
};
