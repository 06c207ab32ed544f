#include "model/cursor_theme.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace cursor_paint {

QColor withOpacity(QColor color, double opacity) {
  color.setAlpha(static_cast<int>(std::lround(255.0 * opacity)));  // lround: halves away from zero
  return color;
}

QColor faint(QColor color) { return withOpacity(color, 0.4); }

QPainterPath squirclePath(const QRectF& rect, double radius) {
  const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
  const double rho = std::max(0.0, std::min(radius, std::min(rect.width(), rect.height())));
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  path.moveTo(l, t + rho);
  path.cubicTo(l, t, l, t, l + rho, t);
  path.lineTo(r - rho, t);
  path.cubicTo(r, t, r, t, r, t + rho);
  path.lineTo(r, b - rho);
  path.cubicTo(r, b, r, b, r - rho, b);
  path.lineTo(l + rho, b);
  path.cubicTo(l, b, l, b, l, b - rho);
  path.closeSubpath();
  return path;
}

namespace {

// The outline as polylines, one per sub-path. Curves are cut finely enough that their length
// along the polyline differs from the true arc length by far less than a pixel at our sizes.
std::vector<QPolygonF> flatten(const QPainterPath& path) {
  constexpr int curveSteps = 48;
  std::vector<QPolygonF> lines;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        lines.emplace_back();
        lines.back() << QPointF(e.x, e.y);
        break;
      case QPainterPath::LineToElement:
        lines.back() << QPointF(e.x, e.y);
        break;
      case QPainterPath::CurveToElement: {
        const QPointF p0 = lines.back().back();
        const QPointF c1(e.x, e.y);
        const QPointF c2(path.elementAt(i + 1).x, path.elementAt(i + 1).y);
        const QPointF p3(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
        for (int s = 1; s <= curveSteps; ++s) {
          const double u = double(s) / curveSteps, v = 1 - u;
          lines.back() << v * v * v * p0 + 3 * v * v * u * c1 + 3 * v * u * u * c2 + u * u * u * p3;
        }
        i += 2;
        break;
      }
      case QPainterPath::CurveToDataElement:
        break;
    }
  }
  return lines;
}

}  // namespace

QPainterPath dashPath(const QPainterPath& path, double dash, double gap) {
  QPainterPath dashes;
  for (const QPolygonF& line : flatten(path)) {
    bool inDash = true;
    double left = dash;  // length left in the current dash or gap
    if (line.size() < 2) continue;
    dashes.moveTo(line.front());
    for (qsizetype i = 1; i < line.size(); ++i) {
      QPointF from = line[i - 1];
      const QPointF to = line[i];
      double segment = std::hypot(to.x() - from.x(), to.y() - from.y());
      while (segment > 0) {
        const double step = std::min(segment, left);
        const QPointF at = from + (to - from) * (step / segment);
        if (inDash) dashes.lineTo(at);
        from = at;
        segment -= step;
        left -= step;
        if (left <= 0) {
          inDash = !inDash;
          left = inDash ? dash : gap;
          if (inDash) dashes.moveTo(from);
        }
      }
    }
  }
  return dashes;
}

}  // namespace cursor_paint

namespace {

using cursor_paint::faint;
using cursor_paint::withOpacity;

QPointF centreOf(QSizeF size) { return {size.width() / 2, size.height() / 2}; }

void ring(QPainter& p, QPointF c, double radius, double stroke, const QColor& color) {
  QPen pen(color, stroke);
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, radius, radius);
}

void disc(QPainter& p, QPointF c, double radius, const QColor& color) {
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawEllipse(c, radius, radius);
}

// The dashed ring on the ellipse inscribed in the canvas grown by `grow` (centred on it).
void dashedRing(QPainter& p, QSizeF size, double grow, const QColor& color) {
  const QPointF c = centreOf(size);
  const double w = size.width() + grow, h = size.height() + grow;
  QPainterPath outline;
  outline.addEllipse(QRectF(c.x() - w / 2, c.y() - h / 2, w, h));
  QPen pen(color, 4);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(cursor_paint::dashPath(outline, 5, 14));
}

void strokePath(QPainter& p, const QPainterPath& path, double width, const QColor& color) {
  QPen pen(color, width);
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

void fillPath(QPainter& p, const QPainterPath& path, const QColor& color) {
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPath(path);
}

// Every painter draws anti-aliased with source-over and leaves the painter as it found it.
class PainterScope {
 public:
  explicit PainterScope(QPainter& p) : p_(p) {
    p_.save();
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  ~PainterScope() { p_.restore(); }
  PainterScope(const PainterScope&) = delete;
  PainterScope& operator=(const PainterScope&) = delete;

 private:
  QPainter& p_;
};

QPainterPath crossPath(QSizeF size) {
  const double w = size.width(), h = size.height();
  QPainterPath cross;
  cross.moveTo(0, h / 2);
  cross.lineTo(w, h / 2);
  cross.moveTo(w / 2, 0);
  cross.lineTo(w / 2, h);
  return cross;
}

}  // namespace

void DefaultCursor::paint(QPainter& p, QSizeF size) const {
  PainterScope scope(p);
  ring(p, centreOf(size), 28, 10, faint(color));
  ring(p, centreOf(size), 32, 4, color);
}

void OutlineCursor::paint(QPainter& p, QSizeF size) const {
  PainterScope scope(p);
  ring(p, centreOf(size), 32, 4, color);
}

void FilledCursor::paint(QPainter& p, QSizeF size) const {
  PainterScope scope(p);
  disc(p, centreOf(size), 30, faint(color));
  ring(p, centreOf(size), 32, 4, color);
}

void OutsideBorderCursor::paint(QPainter& p, QSizeF size) const {
  PainterScope scope(p);
  ring(p, centreOf(size), 32, 10, faint(color));
  ring(p, centreOf(size), 28, 4, color);
}

void OutsideBorderFilledCursor::paint(QPainter& p, QSizeF size) const {
  PainterScope scope(p);
  disc(p, centreOf(size), 34, faint(color));
  ring(p, centreOf(size), 24, 4, color);
}

void DashedOutlsideBorderCursor::paint(QPainter& p, QSizeF size) const {
  PainterScope scope(p);
  ring(p, centreOf(size), 30, 10, faint(color));
  dashedRing(p, size, 0, faint(color));
}

void DashedInsideBorderCursor::paint(QPainter& p, QSizeF size) const {
  PainterScope scope(p);
  ring(p, centreOf(size), 28, 10, faint(color));
  dashedRing(p, size, 10, faint(color));
}

void DashedOutlinedBorderCursor::paint(QPainter& p, QSizeF size) const {
  PainterScope scope(p);
  ring(p, centreOf(size), 30, 10, faint(color));
  ring(p, centreOf(size), 28, 2, withOpacity(color, 0.3));
  dashedRing(p, size, 10, faint(color));
}

void DashedFilledBorderCursor::paint(QPainter& p, QSizeF size) const {
  PainterScope scope(p);
  disc(p, centreOf(size), 30, faint(color));
  dashedRing(p, size, 10, faint(color));
}

void DashedOutilnedFilledBorderCursor::paint(QPainter& p, QSizeF size) const {
  PainterScope scope(p);
  disc(p, centreOf(size), 34, faint(color));
  dashedRing(p, size, 0, faint(color));
}

void SquircleCursorBase::paint(QPainter& p, QSizeF size) const {
  PainterScope scope(p);
  const QRectF outer(-5, -5, size.width() + 10, size.height() + 10);
  const QRectF inner = outer.adjusted(4, 4, -4, -4);
  if (rotated) {
    const QPointF c = outer.center();
    p.translate(c);
    p.rotate(45);  // π/4, clockwise on screen
    p.translate(-c);
  }
  paintSteps(p, outer, inner);
}

void SquricleFilledCursor::paintSteps(QPainter& p, const QRectF& outer, const QRectF&) const {
  const QPainterPath shape = cursor_paint::squirclePath(outer, 40);
  fillPath(p, shape, faint(color));
  strokePath(p, shape, 4, color);
}

void SquricleOutlinedCursor::paintSteps(QPainter& p, const QRectF& outer, const QRectF& inner) const {
  strokePath(p, cursor_paint::squirclePath(outer, 30), 10, faint(color));
  strokePath(p, cursor_paint::squirclePath(inner, 30), 4, color);
}

void SquricleInsideOutlinedCursor::paintSteps(QPainter& p, const QRectF& outer, const QRectF& inner) const {
  strokePath(p, cursor_paint::squirclePath(inner, 30), 10, faint(color));
  strokePath(p, cursor_paint::squirclePath(outer, 30), 4, color);
}

void CrossHair::paint(QPainter& p, QSizeF size) const {
  PainterScope scope(p);
  ring(p, centreOf(size), size.width() / 2, 3, color);
  strokePath(p, crossPath(size), 2, faint(color));
}

void CrossHair2::paint(QPainter& p, QSizeF size) const {
  PainterScope scope(p);
  ring(p, centreOf(size), size.width() / 2, 2, color);
  ring(p, centreOf(size), size.width() / 4, 2, withOpacity(color, 0.6));
  strokePath(p, crossPath(size), 2, faint(color));
}

namespace {

using MakePainter = std::unique_ptr<CursorPainter> (*)(QColor);

template <typename Painter, auto... extra>
std::unique_ptr<CursorPainter> makePainter(QColor color) {
  return std::make_unique<Painter>(color, extra...);
}

struct CatalogueEntry {
  const char* name;
  MakePainter make;
};

// Every theme in the order the cursor page lists them: the name it is stored under and its
// painter. The first is the one a name that no painter knows draws as.
constexpr CatalogueEntry catalogue[] = {
    {"Default", &makePainter<DefaultCursor>},
    {"Outline", &makePainter<OutlineCursor>},
    {"Filled", &makePainter<FilledCursor>},
    {"Outside border", &makePainter<OutsideBorderCursor>},
    {"Outside border filled", &makePainter<OutsideBorderFilledCursor>},
    {"Dashed Outside border", &makePainter<DashedOutlsideBorderCursor>},
    {"Dashed Inside border", &makePainter<DashedInsideBorderCursor>},
    {"Dashed outlined border", &makePainter<DashedOutlinedBorderCursor>},
    {"Dashed filled border", &makePainter<DashedFilledBorderCursor>},
    {"Dashed outlined filled border", &makePainter<DashedOutilnedFilledBorderCursor>},
    {"Squircle Filled rotated", &makePainter<SquricleFilledCursor, true>},
    {"Squircle Outlined rotated", &makePainter<SquricleOutlinedCursor, true>},
    {"Squircle Inside Outlined rotated", &makePainter<SquricleInsideOutlinedCursor, true>},
    {"Squircle Filled", &makePainter<SquricleFilledCursor, false>},
    {"Squircle Outlined", &makePainter<SquricleOutlinedCursor, false>},
    {"Squircle Inside Outlined", &makePainter<SquricleInsideOutlinedCursor, false>},
    {"CrossHair", &makePainter<CrossHair>},
    {"CrossHair2", &makePainter<CrossHair2>},
};

}  // namespace

std::unique_ptr<CursorPainter> CursorTheme::cursorPainter(QColor color) const {
  color.setAlpha(255);
  for (const CatalogueEntry& entry : catalogue)
    if (name == entry.name) return entry.make(color);
  return catalogue[0].make(color);
}

const CursorThemeMap& cursorThemes() {
  static const CursorThemeMap themes = [] {
    CursorThemeMap m;
    for (const CatalogueEntry& entry : catalogue) m.emplace_back(entry.name, CursorTheme{entry.name});
    return m;
  }();
  return themes;
}

const CursorTheme* findCursorTheme(const std::string& name) {
  for (const auto& [key, theme] : cursorThemes())
    if (key == name) return &theme;
  return nullptr;
}
