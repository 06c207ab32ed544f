#pragma once
// Conversion between physical screen pixels (what the X server, the input hook and display records
// speak) and Qt's logical pixels (what window geometry speaks). Qt keeps each screen's origin in
// physical pixels and scales distances from that origin by the screen's own device pixel ratio,
// so a point converts by the rule of the screen that holds it. The cursor ring, the band
// placement and the hover test all convert here.

#include <QPointF>
#include <QRectF>
#include <vector>

class QScreen;

namespace screen_pixels {

// One screen: its geometry in physical pixels and its device pixel ratio.
struct Screen {
  QRectF physical;
  qreal ratio = 1;
  // The same screen in logical pixels: the same origin, the size divided by the ratio.
  QRectF logical() const { return {physical.topLeft(), physical.size() / ratio}; }
  // By this screen's rule, wherever the point lies.
  QPointF toLogical(QPointF p) const { return physical.topLeft() + (p - physical.topLeft()) / ratio; }
  QPointF toPhysical(QPointF p) const { return physical.topLeft() + (p - physical.topLeft()) * ratio; }
  QRectF toLogical(const QRectF& r) const { return {toLogical(r.topLeft()), r.size() / ratio}; }
  QRectF toPhysical(const QRectF& r) const { return {toPhysical(r.topLeft()), r.size() * ratio}; }
};

// A Qt screen as a Screen.
Screen fromQScreen(const QScreen& screen);
using Screens = std::vector<Screen>;

// The running application's screens, the primary one first.
Screens current();

// The screen whose physical (logical) geometry holds the point, or else the nearest one; null
// when there are no screens.
const Screen* atPhysical(const Screens& screens, QPointF physical);
const Screen* atLogical(const Screens& screens, QPointF logical);

QPointF toLogical(const Screens& screens, QPointF physical);
QPointF toPhysical(const Screens& screens, QPointF logical);
// A rectangle converts by the screen that holds its centre, as Qt chooses a window's screen.
QRectF toLogical(const Screens& screens, const QRectF& physical);
QRectF toPhysical(const Screens& screens, const QRectF& logical);
// The device pixel ratio at a physical point (1 without screens).
qreal ratioAt(const Screens& screens, QPointF physical);

}  // namespace screen_pixels
