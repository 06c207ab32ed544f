#include "key_overlay/placement.h"

QRectF bandBounds(const DisplayRecord& d, double verticalAlign, qreal viewRatio) {
  const double s = d.scaleFactor.value_or(1.0);
  const double q = s == viewRatio ? 1.0 : s / viewRatio;
  // The origin is the usable area's; the size is the whole display's.
  const QPointF origin = d.visiblePosition.value_or(QPointF(0, 0)) * q;
  const QSizeF size = d.size * q;
  const qreal h = bandHeight * q;
  const qreal top = origin.y() + verticalAlign * (size.height() - h);
  return QRectF(origin.x(), top, size.width(), h);
}

KeyOverlayPlacement::KeyOverlayPlacement(const Observable<CacheState>& cacheState, DisplayService& displays,
                                         OverlayWindowHandle& window, Observable<bool>& hoverSignal)
    : cacheState_(cacheState), displays_(displays), window_(window), hoverSignal_(hoverSignal) {}

std::optional<DisplayRecord> KeyOverlayPlacement::getSelectedDisplay() const {
  const long long n = cacheState_.value().key_stroke_display_number;
  const std::vector<DisplayRecord> all = displays_.getAllDisplays();
  if (all.size() == 1) return displays_.getPrimaryDisplay();
  if (n < 1 || n > static_cast<long long>(all.size())) return std::nullopt;
  return all[static_cast<std::size_t>(n - 1)];
}

void KeyOverlayPlacement::updateWindow() {
  const std::optional<DisplayRecord> display = getSelectedDisplay();
  if (!display) return;
  const qreal ratio = window_.devicePixelRatio();
  window_.setBounds(bandBounds(*display, cacheState_.value().key_stroke_vertical_align, ratio), ratio);
  if (initOnce_) {
    window_.setIgnoreMouseEvents(true, false);
    initOnce_ = false;
  }
}

void KeyOverlayPlacement::onMouseMove(QPointF point) {
  const QRectF b = window_.bounds();
  const bool inside = point.x() >= b.left() && point.x() < b.right() && point.y() >= b.top() && point.y() < b.bottom();
  hoverSignal_.set(inside);
}
