#include "platform/wayland/wayland_connection.h"

#include <wayland-client.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cstring>

#include "core/log.h"

struct WaylandConnection::RegistryListener {
  static void global(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
    static_cast<WaylandConnection*>(data)->globalAdded({name, interface, version});
  }
  static void globalRemove(void* data, wl_registry*, std::uint32_t name) {
    static_cast<WaylandConnection*>(data)->globalRemoved(name);
  }
  static constexpr wl_registry_listener listener = {global, globalRemove};
};

std::unique_ptr<WaylandConnection> WaylandConnection::open() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return nullptr;
  std::unique_ptr<WaylandConnection> c(new WaylandConnection(display));
  c->registry_ = wl_display_get_registry(display);
  wl_registry_add_listener(c->registry_, &RegistryListener::listener, c.get());
  if (!c->roundtrip()) return nullptr;
  return c;
}

WaylandConnection::WaylandConnection(wl_display* display) : display_(display) {}

WaylandConnection::~WaylandConnection() {
  notifier_.reset();
  if (registry_) wl_registry_destroy(registry_);
  wl_display_disconnect(display_);
}

bool WaylandConnection::has(const char* interface) const {
  for (const Global& g : globals_)
    if (g.interface == interface) return true;
  return false;
}

void* WaylandConnection::bind(const Global& g, const wl_interface* interface, std::uint32_t maxVersion) const {
  return wl_registry_bind(registry_, g.name, interface, std::min(g.version, maxVersion));
}

void* WaylandConnection::bind(const wl_interface* interface, std::uint32_t maxVersion) const {
  for (const Global& g : globals_)
    if (g.interface == interface->name) return bind(g, interface, maxVersion);
  return nullptr;
}

int WaylandConnection::watchGlobals(GlobalsWatcher watcher) {
  watchers_.emplace_back(++nextWatcher_, std::move(watcher));
  return nextWatcher_;
}

void WaylandConnection::stopWatchingGlobals(int id) {
  std::erase_if(watchers_, [id](const auto& w) { return w.first == id; });
}

void WaylandConnection::globalAdded(Global g) {
  globals_.push_back(g);
  // A watcher may stop watching, or start another, while it hears.
  const auto watchers = watchers_;
  for (const auto& [id, watcher] : watchers) watcher(g, true);
}

void WaylandConnection::globalRemoved(std::uint32_t name) {
  const auto it = std::find_if(globals_.begin(), globals_.end(), [name](const Global& g) { return g.name == name; });
  if (it == globals_.end()) return;
  const Global g = *it;
  globals_.erase(it);
  const auto watchers = watchers_;
  for (const auto& [id, watcher] : watchers) watcher(g, false);
}

bool WaylandConnection::roundtrip() {
  if (wl_display_roundtrip(display_) < 0) {
    logLine("The connection to the Wayland compositor failed");
    return false;
  }
  return true;
}

void WaylandConnection::flush() { wl_display_flush(display_); }

void WaylandConnection::dispatchOnEventLoop() {
  if (notifier_) return;
  notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { onReadable(); });
  // Events read during earlier round trips may wait in the queue already.
  wl_display_dispatch_pending(display_);
  flush();
}

void WaylandConnection::onReadable() {
  if (wl_display_dispatch(display_) < 0) {
    logLine("The connection to the Wayland compositor was lost");
    notifier_->setEnabled(false);
    return;
  }
  flush();
}
