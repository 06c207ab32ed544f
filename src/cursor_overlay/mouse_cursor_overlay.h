#pragma once
// The content of the cursor overlay window: the chosen theme drawn around the window's centre,
// shrunk briefly while a click is shown.

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>
#include <string>

#include "cache.h"
#include "core/observable.h"

class QPainter;
class WindowShape;

// Side of the content box and of the canvas handed to the painter, in logical pixels.
inline constexpr int overlayContentSide = 128;
inline constexpr double overlayCanvasSide = 50;
inline constexpr double clickedScale = 0.8;
inline constexpr int clickScaleDurationMs = 50;
// Drawn when the stored colour is not six hexadecimal digits: the default cursor colour.
inline constexpr QRgb fallbackCursorColor = 0xFF1EFF74;

// "RRGGBB" as an opaque colour; nothing for any other text.
std::optional<QColor> parseCursorColor(const std::string& text);

// Paints the whole content box (128 × 128 at the painter's origin) for `settings`, the canvas
// scaled by `clickScale` about the box centre. Nothing at all when show_cursor is false.
void paintCursorContent(QPainter& painter, const CacheState& settings, double clickScale);

class MouseCursorOverlay : public QWidget {
 public:
  MouseCursorOverlay(Observable<CacheState>& cacheState, Observable<bool>& clickSignal, QWidget* parent = nullptr);

  // The scale shown now, and the one the animation is heading for.
  double currentScale() const { return scale_; }
  double targetScale() const { return clickSignal_.value() ? clickedScale : 1.0; }
  QVariantAnimation& scaleAnimation() { return animation_; }
  int paintCount() const { return paintCount_; }
  // The shape of the window this content fills, recut at each paint.
  void shapeWith(WindowShape* shape) { shape_ = shape; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void animateToTarget();

  Observable<CacheState>& cacheState_;
  Observable<bool>& clickSignal_;
  QVariantAnimation animation_;
  double scale_ = 1.0;
  int paintCount_ = 0;
  WindowShape* shape_ = nullptr;
};
