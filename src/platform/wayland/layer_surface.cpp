#include "platform/wayland/layer_surface.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <QPainter>
#include <cmath>
#include <cstring>

#include "core/log.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_outputs.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

// One image in shared memory that the compositor reads while it shows it.
struct LayerSurface::Buffer {
  wl_buffer* buffer = nullptr;
  void* data = MAP_FAILED;
  std::size_t bytes = 0;
  QImage image;
  bool busy = false;  // attached and not released by the compositor yet
  LayerSurface* owner = nullptr;

  ~Buffer() {
    if (buffer) wl_buffer_destroy(buffer);
    if (data != MAP_FAILED) munmap(data, bytes);
  }

  static std::unique_ptr<Buffer> make(LayerSurface* owner, wl_shm* shm, QSize pixels) {
    auto b = std::make_unique<Buffer>();
    b->owner = owner;
    const int stride = pixels.width() * 4;
    b->bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(pixels.height());
    const int fd = memfd_create("tappora-overlay", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(b->bytes)) != 0) {
      if (fd >= 0) close(fd);
      return nullptr;
    }
    b->data = mmap(nullptr, b->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (b->data == MAP_FAILED) {
      close(fd);
      return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(b->bytes));
    // Premultiplied ARGB in native (little-endian) order is what Qt's ARGB32_Premultiplied is.
    b->buffer = wl_shm_pool_create_buffer(pool, 0, pixels.width(), pixels.height(), stride, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    b->image = QImage(static_cast<uchar*>(b->data), pixels.width(), pixels.height(), stride,
                      QImage::Format_ARGB32_Premultiplied);
    wl_buffer_add_listener(b->buffer, &releaseListener, b.get());
    return b;
  }

  static constexpr wl_buffer_listener releaseListener = {[](void* data, wl_buffer*) {
    auto* b = static_cast<Buffer*>(data);
    b->busy = false;
    b->owner->released();
  }};
};

struct LayerSurface::Listener {
  static void configure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width, uint32_t height) {
    static_cast<LayerSurface*>(data)->configured(serial, width, height);
  }
  static void closed(void* data, zwlr_layer_surface_v1*) {
    // Its output went away: the next placement makes it anew.
    static_cast<LayerSurface*>(data)->destroySurface();
  }
  static constexpr zwlr_layer_surface_v1_listener layer = {configure, closed};
};

LayerPlacement layerPlacement(const QRectF& frame, const QRect& output) {
  LayerPlacement at;
  at.height = std::max(1, int(std::lround(frame.height())));
  const int top = int(std::lround(frame.top())) - output.top();
  const int bottom = output.height() - top - at.height;
  at.top = top <= bottom;
  at.margin = std::max(0, at.top ? top : bottom);
  return at;
}

bool layerShellAvailable(const WaylandConnection& connection) {
  return connection.has(zwlr_layer_shell_v1_interface.name) && connection.has(wl_compositor_interface.name) &&
         connection.has(wl_shm_interface.name);
}

LayerSurface::LayerSurface(WaylandConnection& connection, WaylandOutputs& outputs,
                           std::function<void(QPainter&, QSize)> paintAll)
    : connection_(connection), outputs_(outputs), paintAll_(std::move(paintAll)) {
  compositor_ = connection.bind(&wl_compositor_interface, 4);
  shm_ = connection.bind(&wl_shm_interface, 1);
  shell_ = connection.bind(&zwlr_layer_shell_v1_interface, 4);
  connection.dispatchOnEventLoop();
}

LayerSurface::~LayerSurface() {
  destroySurface();
  if (shell_) zwlr_layer_shell_v1_destroy(static_cast<zwlr_layer_shell_v1*>(shell_));
  if (shm_) wl_shm_destroy(static_cast<wl_shm*>(shm_));
  if (compositor_) wl_compositor_destroy(static_cast<wl_compositor*>(compositor_));
  connection_.flush();
}

void LayerSurface::destroySurface() {
  front_ = nullptr;
  for (auto& b : buffers_) b.reset();
  if (layer_) zwlr_layer_surface_v1_destroy(layer_);
  if (surface_) wl_surface_destroy(surface_);
  layer_ = nullptr;
  surface_ = nullptr;
  output_ = nullptr;
  configured_ = false;
  size_ = {};
}

void LayerSurface::create(const WaylandOutput* output) {
  destroySurface();
  if (!compositor_ || !shm_ || !shell_ || !output) return;
  output_ = output;
  scale_ = std::max(1, output->scale);
  surface_ = wl_compositor_create_surface(static_cast<wl_compositor*>(compositor_));
  // An empty input region: the pointer goes through to whatever lies below.
  wl_region* nothing = wl_compositor_create_region(static_cast<wl_compositor*>(compositor_));
  wl_surface_set_input_region(surface_, nothing);
  wl_region_destroy(nothing);
  wl_surface_set_buffer_scale(surface_, scale_);
  layer_ = zwlr_layer_shell_v1_get_layer_surface(static_cast<zwlr_layer_shell_v1*>(shell_), surface_, output->output,
                                                 ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "tappora");
  zwlr_layer_surface_v1_add_listener(layer_, &Listener::layer, this);
  zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
  // Other surfaces' zones are respected: the band keeps clear of panels, as on X11.
  zwlr_layer_surface_v1_set_exclusive_zone(layer_, 0);
}

void LayerSurface::place(const QRectF& frame) {
  const WaylandOutput* output = outputs_.outputAt(frame.center());
  if (!output) return;
  const bool fresh = output != output_ || !layer_;
  if (fresh) create(output);
  if (!layer_) return;
  if (!fresh && frame == frame_) return;
  frame_ = frame;
  const LayerPlacement at = layerPlacement(frame, QRect(output->position, output->size));
  uint32_t anchor = ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;
  if (at.top) {
    anchor |= ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP;
    zwlr_layer_surface_v1_set_margin(layer_, at.margin, 0, 0, 0);
  } else {
    anchor |= ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM;
    zwlr_layer_surface_v1_set_margin(layer_, 0, 0, at.margin, 0);
  }
  zwlr_layer_surface_v1_set_anchor(layer_, anchor);
  zwlr_layer_surface_v1_set_size(layer_, 0, static_cast<uint32_t>(at.height));
  wl_surface_commit(surface_);
  connection_.flush();
}

void LayerSurface::configured(std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
  zwlr_layer_surface_v1_ack_configure(layer_, serial);
  const QSize size(static_cast<int>(width), static_cast<int>(height));
  const bool resized = size != size_;
  configured_ = true;
  size_ = size;
  if (!resized && front_) {
    wl_surface_commit(surface_);
    connection_.flush();
    return;
  }
  for (auto& b : buffers_) b.reset();
  front_ = nullptr;
  if (size.isEmpty()) return;
  present(QRect(QPoint(), size), [this, size](QPainter& p) { paintAll_(p, size); });
}

LayerSurface::Buffer* LayerSurface::freeBuffer() {
  const QSize pixels = size_ * scale_;
  for (auto& b : buffers_) {
    if (b && b.get() != front_ && !b->busy && b->image.size() == pixels) return b.get();
  }
  for (auto& b : buffers_) {
    if (!b || (b.get() != front_ && !b->busy)) {
      b = Buffer::make(this, static_cast<wl_shm*>(shm_), pixels);
      if (!b) return nullptr;
      // A new image starts from what is on screen, so a partial paint keeps the rest.
      if (front_)
        std::memcpy(b->data, front_->data, b->bytes);
      else
        b->image.fill(Qt::transparent);
      return b.get();
    }
  }
  return nullptr;  // both held by the compositor: this paint waits for the next
}

bool LayerSurface::present(const QRect& rect, const std::function<void(QPainter&)>& paint) {
  if (!ready()) return false;
  Buffer* buffer = freeBuffer();
  if (!buffer) {
    repaintOnRelease_ = true;
    return true;  // painted whole once an image is free
  }
  const QRect logical = rect & QRect(QPoint(), size_);
  // The pixels outside `rect` come from the image on screen.
  if (front_ && front_ != buffer && front_->image.size() == buffer->image.size()) {
    const QRect all(QPoint(), size_);
    if (logical != all) std::memcpy(buffer->data, front_->data, buffer->bytes);
  }
  buffer->image.setDevicePixelRatio(scale_);
  {
    QPainter p(&buffer->image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(logical, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setClipRect(logical);
    paint(p);
  }
  commit(*buffer, logical);
  return true;
}

void LayerSurface::released() {
  if (!repaintOnRelease_ || !ready()) return;
  repaintOnRelease_ = false;
  const QSize size = size_;
  present(QRect(QPoint(), size), [this, size](QPainter& p) { paintAll_(p, size); });
}

void LayerSurface::commit(Buffer& buffer, const QRect& damage) {
  wl_surface_attach(surface_, buffer.buffer, 0, 0);
  wl_surface_damage_buffer(surface_, damage.x() * scale_, damage.y() * scale_, damage.width() * scale_,
                           damage.height() * scale_);
  wl_surface_commit(surface_);
  buffer.busy = true;
  front_ = &buffer;
  ++presented_;
  connection_.flush();
}
