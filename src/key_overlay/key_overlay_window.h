#pragma once
// The keystroke overlay window: a frameless, translucent, always-on-top band that never takes the
// focus and, from its first placement on, lets every click through. It holds the keycap panel and
// places itself on the chosen display at every key event.
//
// Use: build it with the window's observables, the display service and the timer source, call
// start() once (it shows the empty frame at (0, 0)), call updateWindow() for every key-down and
// key-up event, and onMouseMove() for every "mouse_move" message.

#include <QWidget>
#include <memory>

#include "cache.h"
#include "core/observable.h"
#include "core/timer_source.h"
#include "key_overlay/panel.h"
#include "key_overlay/placement.h"
#include "platform/displays.h"
#include "platform/wayland/layer_surface.h"
#include "platform/window_presenter.h"
#include "platform/window_shape.h"
#include "state/key_map.h"

class KeyOverlayWindow : public QWidget {
  Q_OBJECT

 public:
  KeyOverlayWindow(Observable<CacheState>& cacheState, Observable<KeyMap>& keySignal, Observable<bool>& hoverSignal,
                   DisplayService& displays, TimerSource& timers, QWidget* parent = nullptr);
  ~KeyOverlayWindow() override;

  static constexpr const char* title = "Tappora overlay";

  // Sets the window up and shows it with an empty frame at (0, 0), on top of every window.
  void start();
  // Before start(): the band is the layer surface that `make` returns (a Wayland compositor with
  // layer-shell), placed on the chosen output and painted by the panel; this widget then shows
  // nowhere itself. `make` is handed what paints the whole band at a size.
  void placeOnLayer(const std::function<std::unique_ptr<LayerSurface>(std::function<void(QPainter&, QSize)>)>& make);
  // Places the band on the chosen display (and makes it click-through the first time).
  void updateWindow();
  // A pointer position in physical screen pixels, as "mouse_move" carries it.
  void onMouseMove(QPointF point);

  KeyOverlayApp& panel() { return *panel_; }
  KeyOverlayPlacement& placement() { return *placement_; }
  OverlayWindowHandle& handle() { return *handle_; }
  // What puts the band's paints on screen past the toolkit's backing store; null where the toolkit does.
  const WindowPresenter* presenter() const { return presenter_.get(); }
  // What cuts the band to its keycaps where no compositor runs.
  const WindowShape& shape() const { return *shape_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Observable<CacheState>& cacheState_;
  DisplayService& displays_;
  Observable<bool>& hoverSignal_;
  KeyOverlayApp* panel_;
  std::unique_ptr<OverlayWindowHandle> handle_;
  std::unique_ptr<KeyOverlayPlacement> placement_;
  std::unique_ptr<WindowShape> shape_;
  std::unique_ptr<WindowPresenter> presenter_;
  std::unique_ptr<LayerSurface> layer_;
};
