#include "settings/widgets/color_picker.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr qreal planeRadius = 4;
constexpr qreal stripRadius = 5;
constexpr qreal markerRadius = 6;
constexpr qreal inset = markerRadius;  // strips keep their marker inside the widget at both ends

qreal clamp01(qreal x) { return std::clamp<qreal>(x, 0.0, 1.0); }
// The right end of the hue strip is the left end again (red).
qreal wrapHue(qreal hue) { return hue >= 1.0 ? 0.0 : hue; }

// How far an arrow key moves a part: small steps, large ones with Shift.
qreal stepOf(const QKeyEvent* event) {
  return event->modifiers().testFlag(Qt::ShiftModifier) ? ColorPicker::largeStep : ColorPicker::smallStep;
}

// A round marker: white ring with a dark outline, so it shows on light and dark colours alike.
void paintMarker(QPainter& p, QPointF centre, qreal radius, const QColor& fill) {
  p.setBrush(fill);
  p.setPen(QPen(QColor(0, 0, 0, 110), 1));
  p.drawEllipse(centre, radius + 1, radius + 1);
  p.setPen(QPen(Qt::white, 2));
  p.drawEllipse(centre, radius - 0.5, radius - 0.5);
}

}  // namespace

void paintCheckerboard(QPainter& painter, const QRectF& rect, qreal cell) {
  painter.save();
  painter.setClipRect(rect, Qt::IntersectClip);
  painter.fillRect(rect, QColor(0xFF, 0xFF, 0xFF));
  const QColor dark(0xCC, 0xCC, 0xCC);
  int row = 0;
  for (qreal y = rect.top(); y < rect.bottom(); y += cell, ++row) {
    for (qreal x = rect.left() + (row % 2) * cell; x < rect.right(); x += 2 * cell)
      painter.fillRect(QRectF(x, y, cell, cell), dark);
  }
  painter.restore();
}

// --- ColorPlane -------------------------------------------------------------------------------

ColorPlane::ColorPlane(ColorPicker& picker, QWidget* parent) : ValueControl(parent), picker_(picker) {
  setObjectName(QStringLiteral("colorPlane"));
  setAccessibleName(QStringLiteral("Saturation and brightness"));
  setCursor(Qt::CrossCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QPointF ColorPlane::pointOf(qreal saturation, qreal value) const {
  return {saturation * (width() - 1), (1.0 - value) * (height() - 1)};
}

void ColorPlane::pickAt(QPointF point) {
  const qreal s = clamp01(point.x() / std::max(1, width() - 1));
  const qreal v = clamp01(1.0 - point.y() / std::max(1, height() - 1));
  picker_.setHsva(picker_.hue(), s, v, picker_.alpha());
}

void ColorPlane::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return ValueControl::mousePressEvent(event);
  pickAt(event->position());
}

void ColorPlane::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons().testFlag(Qt::LeftButton)) pickAt(event->position());
}

void ColorPlane::keyPressEvent(QKeyEvent* event) {
  const qreal step = stepOf(event);
  qreal s = picker_.saturation(), v = picker_.value();
  switch (event->key()) {
    case Qt::Key_Left: s -= step; break;
    case Qt::Key_Right: s += step; break;
    case Qt::Key_Up: v += step; break;
    case Qt::Key_Down: v -= step; break;
    default: return ValueControl::keyPressEvent(event);
  }
  picker_.setHsva(picker_.hue(), clamp01(s), clamp01(v), picker_.alpha());
}

void ColorPlane::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect());
  QPainterPath shape;
  shape.addRoundedRect(box, planeRadius, planeRadius);
  p.save();
  p.setClipPath(shape);
  p.fillRect(box, QColor::fromHsvF(wrapHue(picker_.hue()), 1.0, 1.0));
  QLinearGradient towardsWhite(box.topLeft(), box.topRight());
  towardsWhite.setColorAt(0, Qt::white);
  towardsWhite.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(box, towardsWhite);
  QLinearGradient towardsBlack(box.topLeft(), box.bottomLeft());
  towardsBlack.setColorAt(0, QColor(0, 0, 0, 0));
  towardsBlack.setColorAt(1, Qt::black);
  p.fillRect(box, towardsBlack);
  p.restore();
  QColor opaque = picker_.color();
  opaque.setAlpha(255);
  paintMarker(p, pointOf(picker_.saturation(), picker_.value()), markerRadius, opaque);
  paintFocusRing(p, box, planeRadius);
}

// --- ColorStrip -------------------------------------------------------------------------------

ColorStrip::ColorStrip(ColorPicker& picker, Channel channel, QWidget* parent)
    : ValueControl(parent), picker_(picker), channel_(channel) {
  const bool hue = channel == Channel::hue;
  setObjectName(hue ? QStringLiteral("hueStrip") : QStringLiteral("alphaStrip"));
  setAccessibleName(hue ? QStringLiteral("Hue") : QStringLiteral("Opacity"));
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(2 * static_cast<int>(markerRadius) + 2);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

qreal ColorStrip::xOf(qreal amount) const { return inset + amount * (width() - 2 * inset); }

qreal ColorStrip::amount() const { return channel_ == Channel::hue ? picker_.hue() : picker_.alpha(); }

std::optional<ValueControl::Range> ColorStrip::accessibleRange() const {
  return Range{amount(), 0.0, 1.0, ColorPicker::smallStep};
}

void ColorStrip::setAmount(qreal amount) {
  amount = clamp01(amount);
  if (channel_ == Channel::hue)
    picker_.setHsva(amount, picker_.saturation(), picker_.value(), picker_.alpha());
  else
    picker_.setHsva(picker_.hue(), picker_.saturation(), picker_.value(), amount);
}

void ColorStrip::pickAt(qreal x) { setAmount((x - inset) / std::max<qreal>(1, width() - 2 * inset)); }

void ColorStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return ValueControl::mousePressEvent(event);
  pickAt(event->position().x());
}

void ColorStrip::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons().testFlag(Qt::LeftButton)) pickAt(event->position().x());
}

void ColorStrip::keyPressEvent(QKeyEvent* event) {
  const qreal current = amount();
  qreal next = current;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: next = current - stepOf(event); break;
    case Qt::Key_Right:
    case Qt::Key_Up: next = current + stepOf(event); break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = 1; break;
    default: return ValueControl::keyPressEvent(event);
  }
  setAmount(next);
}

void ColorStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal h = 10;
  const QRectF bar(inset - stripRadius, (height() - h) / 2, width() - 2 * (inset - stripRadius), h);
  QPainterPath shape;
  shape.addRoundedRect(bar, stripRadius, stripRadius);
  QLinearGradient gradient(QPointF(xOf(0), 0), QPointF(xOf(1), 0));
  QColor opaque = picker_.color();
  opaque.setAlpha(255);
  if (channel_ == Channel::hue) {
    for (int i = 0; i <= 6; ++i) gradient.setColorAt(i / 6.0, QColor::fromHsvF(i == 6 ? 0.0 : i / 6.0, 1.0, 1.0));
  } else {
    p.save();
    p.setClipPath(shape);
    paintCheckerboard(p, bar, h / 2);
    p.restore();
    QColor clear = opaque;
    clear.setAlpha(0);
    gradient.setColorAt(0, clear);
    gradient.setColorAt(1, opaque);
  }
  p.fillPath(shape, gradient);
  p.setPen(QPen(AThemeProvider::of(this).borderColor, 0.5));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
  const QColor fill = channel_ == Channel::hue ? QColor::fromHsvF(wrapHue(picker_.hue()), 1.0, 1.0) : picker_.color();
  paintMarker(p, QPointF(xOf(amount()), height() / 2.0), markerRadius, fill);
  paintFocusRing(p, QRectF(rect()), height() / 2.0);
}

// --- ColorPicker ------------------------------------------------------------------------------

ColorPicker::ColorPicker(QColor initial, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("colorPicker"));
  setAccessibleName(QStringLiteral("Colour picker"));
  plane_ = new ColorPlane(*this);
  hueStrip_ = new ColorStrip(*this, ColorStrip::Channel::hue);
  alphaStrip_ = new ColorStrip(*this, ColorStrip::Channel::alpha);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(plane_, 1);
  layout->addWidget(hueStrip_);
  layout->addWidget(alphaStrip_);
  setColor(initial);
}

QColor ColorPicker::color() const {
  return QColor::fromRgba(QColor::fromHsvF(wrapHue(hue_), saturation_, value_, alpha_).rgba());
}

void ColorPicker::setColor(QColor colour) {
  const QColor hsv = colour.toHsv();
  const qreal hue = hsv.hsvHueF();
  // A grey has no hue of its own: keep the one shown, so that it is not lost on the way back.
  apply(hue < 0 ? hue_ : hue, hsv.hsvSaturationF(), hsv.valueF(), hsv.alphaF());
}

void ColorPicker::setHsva(qreal hue, qreal saturation, qreal value, qreal alpha) {
  const QRgb before = color().rgba();
  apply(hue, saturation, value, alpha);
  if (color().rgba() != before) emit colorChanged(color());
}

void ColorPicker::apply(qreal hue, qreal saturation, qreal value, qreal alpha) {
  hue_ = clamp01(hue);
  saturation_ = clamp01(saturation);
  value_ = clamp01(value);
  alpha_ = clamp01(alpha);
  plane_->update();
  hueStrip_->update();
  alphaStrip_->update();
  hueStrip_->announceValue();
  alphaStrip_->announceValue();
}
