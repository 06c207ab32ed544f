#include "key_overlay/placement.h"
#include "core/log.h"


QRectF bandBounds(const DisplayRecord& d, double verticalAlign, qreal viewRatio) {
  const double s = d.scaleFactor.value_or(1.0);
  const double q = s == viewRatio ? 1.0 : s / viewRatio;
  // Panels take their room off the usable area: the band keeps within it.
  const QPointF origin = d.visiblePosition.value_or(QPointF(0, 0)) * q;
  const QSizeF size = d.visibleSize.value_or(d.size) * q;
  const qreal h = bandHeight * q;
  const qreal top = origin.y() + verticalAlign * (size.height() - h);
  return QRectF(origin.x(), top, size.width(), h);
}

KeyOverlayPlacement::KeyOverlayPlacement(const Observable<CacheState>& cacheState, DisplayService& displays,
                                         OverlayWindowHandle& window, Observable<bool>& hoverSignal)
    : cacheState_(cacheState), displays_(displays), window_(window), hoverSignal_(hoverSignal) {}

DisplayRecord KeyOverlayPlacement::getSelectedDisplay() {
  const long long n = cacheState_.value().key_stroke_display_number;
  const std::vector<DisplayRecord> all = displays_.getAllDisplays();
  if (all.size() == 1) return displays_.getPrimaryDisplay();
  if (n >= 1 && n <= static_cast<long long>(all.size())) {
    reportedNumber_.reset();
    return all[static_cast<std::size_t>(n - 1)];
  }
  if (reportedNumber_ != n) {
    logLine("Keystroke display " + std::to_string(n) + " not found, showing keystrokes on the primary display");
    reportedNumber_ = n;
  }
  return displays_.getPrimaryDisplay();
}

void KeyOverlayPlacement::updateWindow() {
  const DisplayRecord display = getSelectedDisplay();
  const qreal ratio = window_.devicePixelRatio();
  window_.setBounds(bandBounds(display, cacheState_.value().key_stroke_vertical_align, ratio), ratio);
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
