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
};

WaylandOutputs::WaylandOutputs(WaylandConnection& connection, QObject* parent)
    : DisplayService(parent), connection_(connection) {
  manager_ = connection.bind(&zxdg_output_manager_v1_interface, 3);
  for (void* bound : connection.bindAll(&wl_output_interface, 2)) {
    auto o = std::make_unique<WaylandOutput>();
    o->output = static_cast<wl_output*>(bound);
    wl_output_add_listener(o->output, &Listener::output, o.get());
    if (manager_) {
      auto* xdg = zxdg_output_manager_v1_get_xdg_output(static_cast<zxdg_output_manager_v1*>(manager_), o->output);
      zxdg_output_v1_add_listener(xdg, &Listener::xdg, o.get());
      xdgOutputs_.push_back(xdg);
    }
    outputs_.push_back(std::move(o));
  }
  connection.roundtrip();
  connection.roundtrip();
}

WaylandOutputs::~WaylandOutputs() {
  for (void* x : xdgOutputs_) zxdg_output_v1_destroy(static_cast<zxdg_output_v1*>(x));
  if (manager_) zxdg_output_manager_v1_destroy(static_cast<zxdg_output_manager_v1*>(manager_));
  for (auto& o : outputs_) wl_output_destroy(o->output);
}

const WaylandOutput* WaylandOutputs::outputAt(QPointF point) const {
  for (const auto& o : outputs_)
    if (QRectF(o->position, o->size).contains(point)) return o.get();
  return outputs_.empty() ? nullptr : outputs_.front().get();
}

std::vector<DisplayRecord> WaylandOutputs::getAllDisplays() const {
  std::vector<DisplayRecord> all;
  for (const auto& o : outputs_) all.push_back(recordOf(*o));
  return all;
}

DisplayRecord WaylandOutputs::getPrimaryDisplay() const {
  return outputs_.empty() ? DisplayRecord{} : recordOf(*outputs_.front());
}
