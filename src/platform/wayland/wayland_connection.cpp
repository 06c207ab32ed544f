#include "platform/wayland/wayland_connection.h"

#include <wayland-client.h>

#include <QSocketNotifier>
#include <cstring>

#include "core/log.h"

namespace {

const wl_registry_listener registryListener = {
    [](void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
      static_cast<std::vector<WaylandConnection::Global>*>(data)->push_back({name, interface, version});
    },
    [](void* data, wl_registry*, std::uint32_t name) {
      auto* globals = static_cast<std::vector<WaylandConnection::Global>*>(data);
      std::erase_if(*globals, [name](const WaylandConnection::Global& g) { return g.name == name; });
    },
};

}  // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::open() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return nullptr;
  std::unique_ptr<WaylandConnection> c(new WaylandConnection(display));
  c->registry_ = wl_display_get_registry(display);
  wl_registry_add_listener(c->registry_, &registryListener, &c->globals_);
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

std::vector<void*> WaylandConnection::bindAll(const wl_interface* interface, std::uint32_t maxVersion) const {
  std::vector<void*> bound;
  for (const Global& g : globals_)
    if (g.interface == interface->name)
      bound.push_back(wl_registry_bind(registry_, g.name, interface, std::min(g.version, maxVersion)));
  return bound;
}

void* WaylandConnection::bind(const wl_interface* interface, std::uint32_t maxVersion) const {
  for (const Global& g : globals_)
    if (g.interface == interface->name)
      return wl_registry_bind(registry_, g.name, interface, std::min(g.version, maxVersion));
  return nullptr;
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
