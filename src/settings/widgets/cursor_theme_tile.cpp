#include "settings/widgets/cursor_theme_tile.h"

#include <QPainter>
#include <algorithm>

#include "model/cursor_theme.h"

namespace {
constexpr qreal tileRadius = 8;
constexpr int side = CursorThemeTile::canvasSide + 2 * CursorThemeTile::margin;
}  // namespace

CursorThemeTile::CursorThemeTile(std::string themeName, QWidget* parent)
    : Control(parent), name_(std::move(themeName)) {
  setObjectName(QString::fromStdString(name_));
  setAccessibleName(QString::fromStdString(name_));
  setCheckable(true);
  setAutoExclusive(true);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(side, side);
}

void CursorThemeTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ATheme& t = theme();
  const bool selected = isChecked();
  QColor fill = selected ? accentColor : t.tileColor;
  // Press feedback: a shade over the tile while the pointer is on it, deeper while pressed.
  if (isDown())
    fill = t.isDark() || selected ? fill.lighter(selected ? 115 : 160) : fill.darker(112);
  else if (isHovered())
    fill = t.isDark() || selected ? fill.lighter(selected ? 108 : 130) : fill.darker(105);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  const QRectF box = QRectF(rect());
  p.drawRoundedRect(box, tileRadius, tileRadius);

  const CursorTheme* found = findCursorTheme(name_);
  const CursorTheme theme = found ? *found : CursorTheme{name_};
  const auto painter = theme.cursorPainter(selected ? QColor(Qt::white) : t.primaryTextColor);
  p.save();
  p.translate(box.center());
  p.scale(drawingScale, drawingScale);
  p.translate(-canvasSide / 2.0, -canvasSide / 2.0);
  painter->paint(p, QSizeF(canvasSide, canvasSide));
  p.restore();
  paintFocusRing(p, box, tileRadius, selected);
}

CursorThemeGrid::CursorThemeGrid(QWidget* parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void CursorThemeGrid::addTile(CursorThemeTile* tile) {
  tile->setParent(this);
  tiles_.push_back(tile);
  place();
  updateGeometry();
}

int CursorThemeGrid::perRow(int width) const { return std::max(1, (width + spacing) / (side + spacing)); }

int CursorThemeGrid::heightForWidth(int width) const {
  if (tiles_.empty()) return 0;
  const int count = static_cast<int>(tiles_.size());
  const int rows = (count + perRow(width) - 1) / perRow(width);
  return rows * side + (rows - 1) * spacing;
}

QSize CursorThemeGrid::sizeHint() const {
  const int w = 5 * side + 4 * spacing;
  return {w, heightForWidth(w)};
}

QSize CursorThemeGrid::minimumSizeHint() const {
  // One row: the layout asks heightForWidth() for the rows at the width it gives. The height of a
  // single column here would make every page holding the grid that tall.
  return {side, tiles_.empty() ? 0 : side};
}

void CursorThemeGrid::resizeEvent(QResizeEvent*) { place(); }

void CursorThemeGrid::place() {
  if (tiles_.empty()) return;
  const int n = perRow(width());
  const int count = static_cast<int>(tiles_.size());
  for (int i = 0; i < count; ++i) {
    const int row = i / n, column = i % n;
    const int inRow = std::min(n, count - row * n);
    const int rowWidth = inRow * side + (inRow - 1) * spacing;
    const int left = (width() - rowWidth) / 2;
    tiles_[static_cast<std::size_t>(i)]->move(left + column * (side + spacing), row * (side + spacing));
  }
}
