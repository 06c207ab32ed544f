#include "platform/window_shape.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <vector>

QRegion opaqueRegion(const QImage& image, const QRect& rect) {
  const QRect area = rect & image.rect();
  if (area.isEmpty()) return {};
  const QImage argb = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32
                          ? image
                          : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Half coverage as eight bits round it: a layer drawn at opacity 0.5 (the band while the pointer
  // is over it) comes out at 127, and stays on show, dimmed.
  constexpr int half = 127;
  // Runs of each row, one band per row; equal neighbouring rows are merged into one band, so a
  // rounded panel costs a few dozen rectangles, not one per row.
  std::vector<QRect> rects;
  std::vector<QRect> row, previous;
  int bandTop = area.top();
  auto closeBand = [&](int bottom) {
    for (const QRect& r : previous) rects.emplace_back(r.left(), bandTop, r.width(), bottom - bandTop + 1);
  };
  for (int y = area.top(); y <= area.bottom(); ++y) {
    row.clear();
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    int start = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
      const bool opaque = qAlpha(line[x]) >= half;
      if (opaque && start < 0) start = x;
      if (!opaque && start >= 0) {
        row.emplace_back(start, 0, x - start, 1);
        start = -1;
      }
    }
    if (start >= 0) row.emplace_back(start, 0, area.right() + 1 - start, 1);
    const bool same = row.size() == previous.size() &&
                      std::equal(row.begin(), row.end(), previous.begin(), [](const QRect& a, const QRect& b) {
                        return a.left() == b.left() && a.width() == b.width();
                      });
    if (!same) {
      closeBand(y - 1);
      previous.swap(row);
      bandTop = y;
    }
  }
  closeBand(area.bottom());
  QRegion region;
  region.setRects(rects.data(), int(rects.size()));
  return region;
}

void WindowShape::painted(const QImage& image, const QRect& rect, QPoint origin) {
  if (!active_) return;
  const QRegion inside = opaqueRegion(image, rect.translated(-origin)).translated(origin);
  const QRegion next = region_.subtracted(rect).united(inside);
  if (next == region_) return;
  region_ = next;
  apply(region_);
}

void WindowShape::setOutline(const QRegion& region) {
  region_ = region;
  if (active_) apply(region_);
}

void WindowShape::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active) {
    // Nothing painted so far counts: the owner repaints the window whole.
    region_ = {};
    apply(region_);
  } else {
    apply(std::nullopt);
  }
  emit activeChanged(active);
}

void WindowShape::reapply() {
  if (active_) apply(region_);
}

void paintShaped(QPainter& painter, const QWidget& widget, const QRect& rect, WindowShape* shape,
                 const std::function<void(QPainter&)>& paint) {
  if (!shape || !shape->active()) {
    paint(painter);
    return;
  }
  const qreal dpr = widget.devicePixelRatioF();
  const QPointF inWindow(widget.mapTo(widget.window(), rect.topLeft()));
  const QRect device = QRectF(inWindow * dpr, QSizeF(rect.size()) * dpr).toAlignedRect();
  QImage image(device.size(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.translate(-rect.topLeft());
    paint(p);
  }
  shape->painted(image, device, device.topLeft());
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(rect.topLeft(), image);
  painter.restore();
}
