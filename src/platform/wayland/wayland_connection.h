#pragma once
// A connection of Tappora's own to the Wayland compositor, beside whatever the toolkit uses: its
// globals, and its events dispatched on the event loop.

#include <cstdint>
#include <functional>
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
  // Binds global `g` as `interface`, at its version or `maxVersion` if lower.
  void* bind(const Global& g, const wl_interface* interface, std::uint32_t maxVersion) const;
  // The first global of `interface`, bound; null when there is none.
  void* bind(const wl_interface* interface, std::uint32_t maxVersion) const;

  // Hears of each global that the compositor adds (an output plugged in) or removes once the
  // connection is open. Returns what `stopWatchingGlobals` takes.
  using GlobalsWatcher = std::function<void(const Global& g, bool added)>;
  int watchGlobals(GlobalsWatcher watcher);
  void stopWatchingGlobals(int id);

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
  struct RegistryListener;
  void globalAdded(Global g);
  void globalRemoved(std::uint32_t name);

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  std::vector<Global> globals_;
  std::vector<std::pair<int, GlobalsWatcher>> watchers_;
  int nextWatcher_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;
};
