#pragma once
// A surface on the overlay layer of a Wayland output (layer-shell): above every window, full-screen
// ones included, never given the keyboard, with an empty input region so that every click reaches
// what lies below. Its pixels are images in shared memory that the caller paints.

#include <QImage>
#include <QRect>
#include <array>
#include <functional>
#include <memory>

#include "platform/window_presenter.h"

class WaylandConnection;
class WaylandOutputs;
struct WaylandOutput;
struct wl_surface;
struct wl_buffer;
struct zwlr_layer_surface_v1;

// Where a band of `frame` (logical pixels of the compositor's space) goes on an output of `output`:
// across its width, kept to the nearer of its top and bottom edges at the same distance from it
// (so that a panel at that edge pushes it away rather than off the output).
struct LayerPlacement {
  bool top = true;  // anchored to the top edge, else to the bottom one
  int margin = 0;   // distance from that edge
  int height = 1;
  bool operator==(const LayerPlacement&) const = default;
};
LayerPlacement layerPlacement(const QRectF& frame, const QRect& output);

// Whether the compositor offers what a layer surface needs.
bool layerShellAvailable(const WaylandConnection& connection);

class LayerSurface : public WindowPresenter {
 public:
  // `paintAll` paints the whole surface (the size given) when it has to be painted anew: after a
  // configure of the compositor or a move to another output.
  LayerSurface(WaylandConnection& connection, WaylandOutputs& outputs, std::function<void(QPainter&, QSize)> paintAll);
  ~LayerSurface() override;
  LayerSurface(const LayerSurface&) = delete;
  LayerSurface& operator=(const LayerSurface&) = delete;

  // Shows the surface across the width of the output that holds `frame` (logical pixels of the
  // compositor's space), `frame.height()` high, at its place: kept to the nearer of the output's
  // top and bottom edges, at the same distance from it.
  void place(const QRectF& frame);
  // The frame last placed.
  QRectF frame() const { return frame_; }
  // Configured by the compositor and able to take paints.
  bool ready() const { return configured_ && size_.isValid(); }
  QSize size() const { return size_; }

  bool present(const QRect& rect, const std::function<void(QPainter&)>& paint) override;
  int presented() const override { return presented_; }

  struct Listener;

 private:
  struct Buffer;
  void create(const WaylandOutput* output);
  void destroySurface();
  void configured(std::uint32_t serial, std::uint32_t width, std::uint32_t height);
  Buffer* freeBuffer();
  void released();
  void commit(Buffer& buffer, const QRect& damage);

  WaylandConnection& connection_;
  WaylandOutputs& outputs_;
  std::function<void(QPainter&, QSize)> paintAll_;
  void* compositor_ = nullptr;  // wl_compositor
  void* shm_ = nullptr;         // wl_shm
  void* shell_ = nullptr;       // zwlr_layer_shell_v1
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  const WaylandOutput* output_ = nullptr;
  QRectF frame_;
  QSize size_;
  int scale_ = 1;
  bool configured_ = false;
  // A burst of paints can find the compositor still holding the images shown before: up to four.
  std::array<std::unique_ptr<Buffer>, 4> buffers_;
  // A paint found every image held: the whole surface is painted again when one comes back.
  bool repaintOnRelease_ = false;
  Buffer* front_ = nullptr;  // the buffer on screen, whose pixels the next one starts from
  int presented_ = 0;
};
