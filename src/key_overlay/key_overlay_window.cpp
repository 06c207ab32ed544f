#include "key_overlay/key_overlay_window.h"

#include <QCloseEvent>
#include <QWindow>
#include <cmath>

#include "platform/screen_pixels.h"
#include "platform/window_manager.h"

namespace {

// The overlay's window as the placement sees it, in physical screen pixels.
class QtOverlayWindowHandle final : public OverlayWindowHandle {
 public:
  explicit QtOverlayWindowHandle(QWidget* window) : window_(window) {}

  qreal devicePixelRatio() const override { return window_manager::devicePixelRatio(window_); }

  void setBounds(const QRectF& rect, qreal ratio) override {
    const QRectF physical(rect.topLeft() * ratio, rect.size() * ratio);
    const QRectF logical = screen_pixels::toLogical(screen_pixels::current(), physical);
    const QRect r(QPoint(qRound(logical.left()), qRound(logical.top())),
                  QPoint(qRound(logical.right()) - 1, qRound(logical.bottom()) - 1));
    if (window_->geometry() != r) window_->setGeometry(r);
  }

  QRectF bounds() const override {
    return screen_pixels::toPhysical(screen_pixels::current(), QRectF(window_->geometry()));
  }

  void setIgnoreMouseEvents(bool ignore, bool /*forward: X11 cannot forward pointer events*/) override {
    // Changed on the native window in place: re-creating it would unmap it for a moment.
    Qt::WindowFlags flags = window_->windowFlags();
    flags.setFlag(Qt::WindowTransparentForInput, ignore);
    window_->overrideWindowFlags(flags);
    if (QWindow* w = window_->windowHandle()) w->setFlags(flags);
  }

 private:
  QWidget* window_;
};

// The band as a layer surface: the frame goes to the compositor, which places it on the output;
// the widget only takes the band's size, for the panel to lay out in.
class LayerOverlayWindowHandle final : public OverlayWindowHandle {
 public:
  LayerOverlayWindowHandle(QWidget* window, LayerSurface& surface) : window_(window), surface_(surface) {}

  // The displays of a Wayland session are in the compositor's logical pixels, as the surface is.
  qreal devicePixelRatio() const override { return 1.0; }

  void setBounds(const QRectF& rect, qreal) override {
    const QSize size(qRound(rect.width()), qRound(rect.height()));
    if (window_->size() != size) window_->setGeometry(QRect(QPoint(0, 0), size));
    surface_.place(rect);
  }

  QRectF bounds() const override { return surface_.frame(); }

  // The surface's input region is empty from the start.
  void setIgnoreMouseEvents(bool, bool) override {}

 private:
  QWidget* window_;
  LayerSurface& surface_;
};

}  // namespace

KeyOverlayWindow::KeyOverlayWindow(Observable<CacheState>& cacheState, Observable<KeyMap>& keySignal,
                                   Observable<bool>& hoverSignal, DisplayService& displays, TimerSource& timers,
                                   QWidget* parent)
    : QWidget(parent),
      cacheState_(cacheState),
      displays_(displays),
      hoverSignal_(hoverSignal),
      panel_(new KeyOverlayApp(cacheState, keySignal, hoverSignal, timers, this)),
      handle_(std::make_unique<QtOverlayWindowHandle>(this)),
      placement_(std::make_unique<KeyOverlayPlacement>(cacheState, displays, *handle_, hoverSignal)) {
  setWindowTitle(QString::fromLatin1(title));
  window_manager::makeOverlay(this);
}

KeyOverlayWindow::~KeyOverlayWindow() {
  panel_->presentThrough(nullptr);
  panel_->shapeWith(nullptr);
}

void KeyOverlayWindow::placeOnLayer(
    const std::function<std::unique_ptr<LayerSurface>(std::function<void(QPainter&, QSize)>)>& make) {
  layer_ = make([this](QPainter& p, QSize size) {
    if (panel_->size() != size) panel_->setGeometry(QRect(QPoint(), size));
    panel_->paintPanel(p, QRegion(QRect(QPoint(), size)));
  });
  if (!layer_) return;
  handle_ = std::make_unique<LayerOverlayWindowHandle>(this, *layer_);
  placement_ = std::make_unique<KeyOverlayPlacement>(cacheState_, displays_, *handle_, hoverSignal_);
}

void KeyOverlayWindow::start() {
  setGeometry(0, 0, 0, 0);
  // Cut before it is first shown: without a compositor an empty band shows nothing at all.
  shape_ = createWindowShape(this);
  panel_->shapeWith(shape_.get());
  connect(shape_.get(), &WindowShape::activeChanged, panel_, [this](bool cut) {
    if (cut) panel_->update();
  });
  show();
  window_manager::setAlwaysOnTop(this, true);
  if (layer_) {
    panel_->presentThrough(layer_.get());
    return;
  }
  presenter_ = createWindowPresenter(this, shape_.get());
  panel_->presentThrough(presenter_.get());
}

void KeyOverlayWindow::updateWindow() { placement_->updateWindow(); }

void KeyOverlayWindow::onMouseMove(QPointF point) { placement_->onMouseMove(point); }

// The band ends with its process, never by a close request (a window manager's, say).
void KeyOverlayWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

void KeyOverlayWindow::resizeEvent(QResizeEvent*) { panel_->setGeometry(rect()); }
