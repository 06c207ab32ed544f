#include "platform/wayland/wayland_outputs.h"

#include <wayland-client.h>

#include <QRectF>

#include "platform/wayland/wayland_connection.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace {

DisplayRecord recordOf(const WaylandOutput& o) {
  DisplayRecord d;
  d.id = o.name;
  d.name = o.description.isEmpty() ? o.name : o.description;
  d.size = QSizeF(o.size);
  d.visiblePosition = QPointF(o.position);
  d.visibleSize = QSizeF(o.size);
  return d;
}

}  // namespace

struct WaylandOutputs::Listener {
  static void geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                       int32_t) {}
  static void mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    // Until xdg-output says otherwise, the current mode at scale 1.
    auto* o = static_cast<WaylandOutput*>(data);
    if ((flags & WL_OUTPUT_MODE_CURRENT) && o->size.isEmpty()) o->size = QSize(width, height);
  }
  static void done(void*, wl_output*) {}
  static void scale(void* data, wl_output*, int32_t factor) { static_cast<WaylandOutput*>(data)->scale = factor; }
  static constexpr wl_output_listener output = {geometry, mode, done, scale};

  static void position(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    static_cast<WaylandOutput*>(data)->position = QPoint(x, y);
  }
  static void size(void* data, zxdg_output_v1*, int32_t w, int32_t h) {
    static_cast<WaylandOutput*>(data)->size = QSize(w, h);
  }
  static void xdgDone(void*, zxdg_output_v1*) {}
  static void name(void* data, zxdg_output_v1*, const char* n) {
    static_cast<WaylandOutput*>(data)->name = QString::fromUtf8(n);
  }
  static void description(void* data, zxdg_output_v1*, const char* d) {
    static_cast<WaylandOutput*>(data)->description = QString::fromUtf8(d);
  }
  static constexpr zxdg_output_v1_listener xdg = {position, size, xdgDone, name, description};

  // An output plugged in counts once the compositor answered a sync sent after its binding: its
  // first events (place, size, name) came before.
  static void synced(void* data, wl_callback* callback, uint32_t) {
    wl_callback_destroy(callback);
    auto* o = static_cast<WaylandOutput*>(data);
    o->sync = nullptr;
    o->announced = true;
    emit o->owner->displaysChanged();
  }
  static constexpr wl_callback_listener sync = {synced};
};

WaylandOutputs::WaylandOutputs(WaylandConnection& connection, QObject* parent)
    : DisplayService(parent), connection_(connection) {
  manager_ = connection.bind(&zxdg_output_manager_v1_interface, 3);
  for (const WaylandConnection::Global& g : connection.globals())
    if (g.interface == wl_output_interface.name) add(g.name, g.version);
  connection.roundtrip();
  connection.roundtrip();
  for (auto& o : outputs_) o->announced = true;
  watch_ = connection.watchGlobals([this](const WaylandConnection::Global& g, bool added) {
    if (g.interface != wl_output_interface.name) return;
    if (!added) {
      remove(g.name);
      return;
    }
    add(g.name, g.version);
    WaylandOutput* o = outputs_.back().get();
    o->sync = wl_display_sync(connection_.display());
    wl_callback_add_listener(o->sync, &Listener::sync, o);
    connection_.flush();
  });
}

WaylandOutputs::~WaylandOutputs() {
  connection_.stopWatchingGlobals(watch_);
  for (auto& o : outputs_) release(*o);
  if (manager_) zxdg_output_manager_v1_destroy(static_cast<zxdg_output_manager_v1*>(manager_));
}

void WaylandOutputs::add(std::uint32_t global, std::uint32_t version) {
  auto o = std::make_unique<WaylandOutput>();
  o->owner = this;
  o->global = global;
  o->output =
      static_cast<wl_output*>(connection_.bind({global, wl_output_interface.name, version}, &wl_output_interface, 3));
  wl_output_add_listener(o->output, &Listener::output, o.get());
  if (manager_) {
    auto* xdg = zxdg_output_manager_v1_get_xdg_output(static_cast<zxdg_output_manager_v1*>(manager_), o->output);
    zxdg_output_v1_add_listener(xdg, &Listener::xdg, o.get());
    o->xdg = xdg;
  }
  outputs_.push_back(std::move(o));
}

void WaylandOutputs::remove(std::uint32_t global) {
  for (auto& o : outputs_)
    if (o->global == global && !o->gone) {
      o->gone = true;
      release(*o);
      emit displaysChanged();
    }
}

void WaylandOutputs::release(WaylandOutput& o) {
  if (o.sync) wl_callback_destroy(o.sync);
  if (o.xdg) zxdg_output_v1_destroy(static_cast<zxdg_output_v1*>(o.xdg));
  if (o.output) {
    if (wl_output_get_version(o.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
      wl_output_release(o.output);
    else
      wl_output_destroy(o.output);
  }
  o.sync = nullptr;
  o.xdg = nullptr;
  o.output = nullptr;
}

std::vector<const WaylandOutput*> WaylandOutputs::present() const {
  std::vector<const WaylandOutput*> in;
  for (const auto& o : outputs_)
    if (o->announced && !o->gone) in.push_back(o.get());
  return in;
}

const WaylandOutput* WaylandOutputs::outputAt(QPointF point) const {
  const std::vector<const WaylandOutput*> in = present();
  for (const WaylandOutput* o : in)
    if (QRectF(o->position, o->size).contains(point)) return o;
  return in.empty() ? nullptr : in.front();
}

std::vector<DisplayRecord> WaylandOutputs::getAllDisplays() const {
  std::vector<DisplayRecord> all;
  for (const WaylandOutput* o : present()) all.push_back(recordOf(*o));
  return all;
}

DisplayRecord WaylandOutputs::getPrimaryDisplay() const {
  const std::vector<const WaylandOutput*> in = present();
  return in.empty() ? DisplayRecord{} : recordOf(*in.front());
}
