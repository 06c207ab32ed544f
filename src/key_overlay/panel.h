#pragma once
// The content of the keystroke overlay window: a rounded panel of keycaps (modifiers in press order,
// then the latest other key), aligned inside the window by the settings and half transparent while
// the pointer is over the band. Rebuilt from the observables whenever one of them notifies.
//
// Drawn as one widget: keycaps are light objects kept across rebuilds by identity, so only a new press
// animates; only the keycaps that changed are repainted, and a frame timer runs only while a keycap
// animates.

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cache.h"
#include "core/observable.h"
#include "core/timer_source.h"
#include "key_overlay/themes/key_cap.h"
#include "platform/window_presenter.h"
#include "platform/window_shape.h"
#include "state/key_map.h"

// The entries of the key map that the panel shows, in order: the keys of `modifierKeys` by press time
// (earliest first), then the most recently pressed other key.
std::vector<KeyMap::Entry> shownKeys(const KeyMap& keys);

// A still panel, as the settings window previews it: the same rounded background, insets and keycaps
// as the overlay's, at full size and without the press animation.
QSizeF stillPanelSize(const std::vector<std::unique_ptr<KeyCapTheme>>& keycaps);
// Paints it with its top-left corner at `origin`.
void paintStillPanel(QPainter& painter, QPointF origin, Argb window,
                     const std::vector<std::unique_ptr<KeyCapTheme>>& keycaps);

// Draws a still panel with one letter keycap of the template and scheme of `settings` into a
// scratch image and drops it. The keycap fonts, their engines and glyphs are loaded then, rather
// than on the way of the first key: the keystroke overlay does this while it waits for window 0.
void prepareKeycapDrawing(const CacheState& settings);

class KeyOverlayApp : public QWidget {
  Q_OBJECT

 public:
  KeyOverlayApp(Observable<CacheState>& cacheState, Observable<KeyMap>& keySignal, Observable<bool>& hoverSignal,
                TimerSource& timers, QWidget* parent = nullptr);
  ~KeyOverlayApp() override;

  // While `lockSignal` holds a time, the panel shows only the lock keycap (typing is private).
  void watchPrivacyLock(Observable<std::optional<std::string>>& lockSignal);

  // Interval of the animation frames.
  static constexpr std::chrono::milliseconds frameInterval{16};

  // What the last rebuild produced, for tests and benchmarks.
  const std::vector<std::unique_ptr<KeyCapTheme>>& keycaps() const { return keycaps_; }
  // The panel's rectangle in the widget; empty when nothing is shown.
  QRectF panelRect() const { return panel_; }
  QRectF keycapRect(std::size_t index) const;
  // Whether a keycap still grows; the last tenths of a pixel of its growth are not drawn.
  bool animating() const;

  // Paints the panel as it stands now into `painter` (the widget's own painting).
  void paintPanel(QPainter& painter, const QRegion& clip) const;

  // Key presses and animation frames are put on screen by `presenter` (of the window this panel
  // fills) while it can; null: repainted as a widget.
  void presentThrough(WindowPresenter* presenter) { presenter_ = presenter; }
  // The shape of the window this panel fills, recut by the widget's own paints (the presenter
  // recuts it for its paints).
  void shapeWith(WindowShape* shape) { shape_ = shape; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void layoutPanel();
  void invalidate(const QRegion& region);
  // Paints the bounding rectangle of `region` and puts it on screen at once through the presenter;
  // false when there is none or it could not.
  bool presentNow(const QRegion& region);
  // The scale a keycap is drawn at: its press animation's until what is left of the growth would
  // move its edges by less than `snapPixels` device pixels, then full size (and no more frames for
  // it). Under a pixel the last step cannot be seen; three quarters make it the fifth frame always
  // (at 64 ms 0.56 px are left), where half a pixel left a sixth frame to a timer firing on time.
  static constexpr qreal snapPixels = 0.75;
  qreal drawnScale(const KeyCapTheme& keycap, KeyPressAnimation::Clock::time_point now) const;
  bool growing(const KeyCapTheme& keycap, KeyPressAnimation::Clock::time_point now) const;
  void scheduleFrame();
  void onFrame();
  // The panel's rounded background.
  void drawBackground(QPainter& painter) const;

  Observable<CacheState>& cacheState_;
  Observable<KeyMap>& keySignal_;
  Observable<bool>& hoverSignal_;
  TimerSource& timers_;
  Observable<std::optional<std::string>>* lockSignal_ = nullptr;

  std::vector<std::unique_ptr<KeyCapTheme>> keycaps_;
  std::vector<qreal> keycapX_;  // left edge of each keycap, relative to the panel
  QRectF panel_;
  QString templateName_;
  Argb windowColour_ = 0;
  bool hovered_ = false;
  std::shared_ptr<TimerHandle> frame_;
  WindowPresenter* presenter_ = nullptr;
  WindowShape* shape_ = nullptr;
  struct Background {
    QImage image;
    QSizeF size;
    Argb colour = 0;
    qreal dpr = 0;
    QPointF fraction;
  };
  mutable Background background_;
};
