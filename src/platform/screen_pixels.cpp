#include "platform/screen_pixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <limits>

namespace screen_pixels {

Screen fromQScreen(const QScreen& screen) {
  const qreal ratio = screen.devicePixelRatio();
  const QRect g = screen.geometry();
  return {QRectF(g.topLeft(), QSizeF(g.size()) * ratio), ratio};
}

Screens current() {
  Screens all;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) all.push_back(fromQScreen(*primary));
  for (const QScreen* s : QGuiApplication::screens())
    if (s != primary) all.push_back(fromQScreen(*s));
  return all;
}

namespace {

qreal distance(const QRectF& r, QPointF p) {
  const qreal dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
  const qreal dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
  return std::hypot(dx, dy);
}

template <typename Area>
const Screen* holding(const Screens& screens, QPointF p, Area area) {
  const Screen* nearest = nullptr;
  qreal best = std::numeric_limits<qreal>::max();
  for (const Screen& s : screens) {
    const QRectF r = area(s);
    // Half-open, like pixels: a point on the right edge of one screen is on its neighbour.
    if (p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom()) return &s;
    if (const qreal d = distance(r, p); d < best) {
      best = d;
      nearest = &s;
    }
  }
  return nearest;
}

}  // namespace

const Screen* atPhysical(const Screens& screens, QPointF physical) {
  return holding(screens, physical, [](const Screen& s) { return s.physical; });
}

const Screen* atLogical(const Screens& screens, QPointF logical) {
  return holding(screens, logical, [](const Screen& s) { return s.logical(); });
}

QPointF toLogical(const Screens& screens, QPointF physical) {
  const Screen* s = atPhysical(screens, physical);
  return s ? s->toLogical(physical) : physical;
}

QPointF toPhysical(const Screens& screens, QPointF logical) {
  const Screen* s = atLogical(screens, logical);
  return s ? s->toPhysical(logical) : logical;
}

QRectF toLogical(const Screens& screens, const QRectF& physical) {
  const Screen* s = atPhysical(screens, physical.center());
  return s ? s->toLogical(physical) : physical;
}

QRectF toPhysical(const Screens& screens, const QRectF& logical) {
  const Screen* s = atLogical(screens, logical.center());
  return s ? s->toPhysical(logical) : logical;
}

qreal ratioAt(const Screens& screens, QPointF physical) {
  const Screen* s = atPhysical(screens, physical);
  return s ? s->ratio : 1.0;
}

}  // namespace screen_pixels
