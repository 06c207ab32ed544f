#pragma once
// A connection of Tappora's own to the Wayland compositor, beside whatever the toolkit uses: its
// globals, and its events dispatched on the event loop.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
struct wl_display;
struct wl_registry;
struct wl_interface;

class WaylandConnection {
 public:
  // Connects to the compositor of WAYLAND_DISPLAY and learns its globals; null without one.
  static std::unique_ptr<WaylandConnection> open();
  ~WaylandConnection();
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;

  struct Global {
    std::uint32_t name;
    std::string interface;
    std::uint32_t version;
  };
  const std::vector<Global>& globals() const { return globals_; }
  bool has(const char* interface) const;
  // Binds every global of `interface`, at its version or `maxVersion` if lower.
  std::vector<void*> bindAll(const wl_interface* interface, std::uint32_t maxVersion) const;
  // The first, or null.
  void* bind(const wl_interface* interface, std::uint32_t maxVersion) const;

  wl_display* display() const { return display_; }
  // Waits until the compositor has handled every request so far and its answers were dispatched.
  bool roundtrip();
  // Sends the requests made so far.
  void flush();
  // Dispatches the compositor's events as they arrive on the event loop (after the first call).
  void dispatchOnEventLoop();

 private:
  explicit WaylandConnection(wl_display* display);
  void onReadable();

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  std::vector<Global> globals_;
  std::unique_ptr<QSocketNotifier> notifier_;
};
