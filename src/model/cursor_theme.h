#pragma once
// Cursor highlight shapes: the named themes and the painters that draw them in one colour.
// A painter draws onto a canvas of any size at the painter's origin; the overlay window and the
// settings page's preview tiles both use them.

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QPainter;

// Draws one theme's shape in its colour (fully opaque). Created afresh for every redraw.
class CursorPainter {
 public:
  explicit CursorPainter(QColor color) : color(color) {}
  virtual ~CursorPainter() = default;
  // Paints onto the canvas [0, size] of the painter's current coordinate system. Shapes may
  // reach beyond the canvas; nothing clips them here.
  virtual void paint(QPainter& painter, QSizeF size) const = 0;

  const QColor color;
};

struct CursorTheme {
  std::string name;
  // The painter for this theme in `color`; a name that no painter knows draws as "Default".
  std::unique_ptr<CursorPainter> cursorPainter(QColor color) const;
};

// Every theme in the order the cursor page lists them, keyed by name. Built once per process.
using CursorThemeMap = std::vector<std::pair<std::string, CursorTheme>>;
const CursorThemeMap& cursorThemes();
// The theme stored under `name`, or nullptr.
const CursorTheme* findCursorTheme(const std::string& name);

// Drawing helpers shared by the painters (and by tests that check them).
namespace cursor_paint {
// The colour with its alpha replaced by 255 × opacity, rounded half away from zero.
QColor withOpacity(QColor color, double opacity);
// 0.4 of full alpha (102).
QColor faint(QColor color);
// The closed rounded path of a rectangle with four equal corner curves whose control points
// both sit at the corner. The radius is clamped to [0, shorter side] but not to half a side:
// beyond that the straight edges run backwards over the corner curves, and the path is kept so.
QPainterPath squirclePath(const QRectF& rect, double radius);
// Cuts the outline of `path` into open pieces: `dash` long, then a gap of `gap`, repeating from
// the start of each sub-path.
QPainterPath dashPath(const QPainterPath& path, double dash, double gap);
}  // namespace cursor_paint

// Circle painters.
class DefaultCursor : public CursorPainter {
 public:
  using CursorPainter::CursorPainter;
  void paint(QPainter& painter, QSizeF size) const override;
};
class OutlineCursor : public CursorPainter {
 public:
  using CursorPainter::CursorPainter;
  void paint(QPainter& painter, QSizeF size) const override;
};
class FilledCursor : public CursorPainter {
 public:
  using CursorPainter::CursorPainter;
  void paint(QPainter& painter, QSizeF size) const override;
};
class OutsideBorderCursor : public CursorPainter {
 public:
  using CursorPainter::CursorPainter;
  void paint(QPainter& painter, QSizeF size) const override;
};
class OutsideBorderFilledCursor : public CursorPainter {
 public:
  using CursorPainter::CursorPainter;
  void paint(QPainter& painter, QSizeF size) const override;
};

// Dashed ring painters.
class DashedOutlsideBorderCursor : public CursorPainter {
 public:
  using CursorPainter::CursorPainter;
  void paint(QPainter& painter, QSizeF size) const override;
};
class DashedInsideBorderCursor : public CursorPainter {
 public:
  using CursorPainter::CursorPainter;
  void paint(QPainter& painter, QSizeF size) const override;
};
class DashedOutlinedBorderCursor : public CursorPainter {
 public:
  using CursorPainter::CursorPainter;
  void paint(QPainter& painter, QSizeF size) const override;
};
class DashedFilledBorderCursor : public CursorPainter {
 public:
  using CursorPainter::CursorPainter;
  void paint(QPainter& painter, QSizeF size) const override;
};
class DashedOutilnedFilledBorderCursor : public CursorPainter {
 public:
  using CursorPainter::CursorPainter;
  void paint(QPainter& painter, QSizeF size) const override;
};

// Squircle painters, upright or turned by 45 degrees about the canvas centre.
class SquircleCursorBase : public CursorPainter {
 public:
  SquircleCursorBase(QColor color, bool rotated) : CursorPainter(color), rotated(rotated) {}
  void paint(QPainter& painter, QSizeF size) const override;

  const bool rotated;

 protected:
  // Draws the two steps; `outer` is the canvas grown by 5, `inner` that shrunk by 4.
  virtual void paintSteps(QPainter& painter, const QRectF& outer, const QRectF& inner) const = 0;
};
class SquricleFilledCursor : public SquircleCursorBase {
 public:
  using SquircleCursorBase::SquircleCursorBase;

 protected:
  void paintSteps(QPainter& painter, const QRectF& outer, const QRectF& inner) const override;
};
class SquricleOutlinedCursor : public SquircleCursorBase {
 public:
  using SquircleCursorBase::SquircleCursorBase;

 protected:
  void paintSteps(QPainter& painter, const QRectF& outer, const QRectF& inner) const override;
};
class SquricleInsideOutlinedCursor : public SquircleCursorBase {
 public:
  using SquircleCursorBase::SquircleCursorBase;

 protected:
  void paintSteps(QPainter& painter, const QRectF& outer, const QRectF& inner) const override;
};

// Cross-hair painters: a ring and a cross that follow the canvas size.
class CrossHair : public CursorPainter {
 public:
  using CursorPainter::CursorPainter;
  void paint(QPainter& painter, QSizeF size) const override;
};
class CrossHair2 : public CursorPainter {
 public:
  using CursorPainter::CursorPainter;
  void paint(QPainter& painter, QSizeF size) const override;
};
