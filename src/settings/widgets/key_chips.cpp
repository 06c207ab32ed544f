#include "settings/widgets/key_chips.h"

#include "theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {
constexpr qreal chipHeight = 24;
constexpr qreal chipPad = 8;
const QString joiner = QStringLiteral(" + ");
QFont chipFont() { return windowFont(12, QFont::Medium); }
QFont joinerFont() { return windowFont(12); }
}  // namespace

KeyChips::KeyChips(QStringList keys, QWidget* parent) : QWidget(parent), keys_(std::move(keys)) {
  setAccessibleName(text());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QList<QRectF> KeyChips::chipRects() const {
  QList<QRectF> rects;
  const QFontMetricsF chip(chipFont());
  const QFontMetricsF join(joinerFont());
  const qreal top = (height() - chipHeight) / 2;
  qreal x = 0;
  for (qsizetype i = 0; i < keys_.size(); ++i) {
    if (i > 0) x += join.horizontalAdvance(joiner);
    const qreal w = std::max(chipHeight, chip.horizontalAdvance(keys_[i]) + 2 * chipPad);
    rects.append(QRectF(x, top, w, chipHeight));
    x += w;
  }
  return rects;
}

QSize KeyChips::sizeHint() const {
  const QFontMetricsF chip(chipFont());
  const QFontMetricsF join(joinerFont());
  qreal w = 0;
  for (qsizetype i = 0; i < keys_.size(); ++i) {
    if (i > 0) w += join.horizontalAdvance(joiner);
    w += std::max(chipHeight, chip.horizontalAdvance(keys_[i]) + 2 * chipPad);
  }
  return QSizeF(w, chipHeight).toSize() + QSize(1, 0);
}

void KeyChips::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ATheme& t = AThemeProvider::of(this);
  const QList<QRectF> rects = chipRects();
  for (qsizetype i = 0; i < rects.size(); ++i) {
    const QRectF& r = rects[i];
    if (i > 0) {
      p.setFont(joinerFont());
      p.setPen(t.secondaryTextColor);
      p.drawText(QRectF(rects[i - 1].right(), r.top(), r.left() - rects[i - 1].right(), r.height()), Qt::AlignCenter,
                 joiner.trimmed());
    }
    p.setPen(Qt::NoPen);
    p.setBrush(t.borderColor);
    p.drawRoundedRect(r, 8, 8);
    p.setFont(chipFont());
    p.setPen(t.primaryTextColor);
    p.drawText(r, Qt::AlignCenter, keys_[i]);
  }
}
