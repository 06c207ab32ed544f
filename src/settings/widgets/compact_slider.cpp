#include "settings/widgets/compact_slider.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr qreal trackHeight = 6;
constexpr qreal thumbRadius = 5;
constexpr qreal sidePad = thumbRadius + 3;  // room for the thumb and the focus ring at both ends
constexpr int valueGap = 8;                 // between the track's end and the value
constexpr qreal valuePixels = 13;
}  // namespace

CompactSlider::CompactSlider(QWidget* parent) : ValueControl(parent) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CompactSlider::setValue(double value) {
  value = std::clamp(value, min_, max_);
  if (value == value_) return;
  value_ = value;
  update();
  announceValue();
}

void CompactSlider::setValueText(std::function<QString(double)> text) {
  valueText_ = std::move(text);
  const QFontMetrics metrics(windowFont(valuePixels));
  valueBox_ = valueText_ ? std::max(metrics.horizontalAdvance(valueText_(min_)),
                                    metrics.horizontalAdvance(valueText_(max_))) +
                               valueGap
                         : 0;
  update();
}

qreal CompactSlider::trackEnd() const { return width() - valueBox_ - sidePad; }

void CompactSlider::setRange(double minimum, double maximum) {
  min_ = minimum;
  max_ = std::max(minimum, maximum);
  value_ = std::clamp(value_, min_, max_);
  update();
}

qreal CompactSlider::positionOf(double value) const {
  const qreal span = trackEnd() - sidePad;
  const double t = max_ > min_ ? (std::clamp(value, min_, max_) - min_) / (max_ - min_) : 0.0;
  return sidePad + t * span;
}

double CompactSlider::valueAt(qreal x) const {
  const qreal span = std::max<qreal>(1, trackEnd() - sidePad);
  const double t = std::clamp((x - sidePad) / span, 0.0, 1.0);
  return min_ + t * (max_ - min_);
}

void CompactSlider::userSet(double value) {
  value = std::clamp(value, min_, max_);
  if (value == value_) return;
  value_ = value;
  update();
  announceValue();
  emit valueChanged(value_);
}

void CompactSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return ValueControl::mousePressEvent(event);
  dragging_ = true;
  userSet(valueAt(event->position().x()));
}

void CompactSlider::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) userSet(valueAt(event->position().x()));
}

void CompactSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

void CompactSlider::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
      userSet(value_ - singleStep_);
      break;
    case Qt::Key_Right:
    case Qt::Key_Up:
      userSet(value_ + singleStep_);
      break;
    case Qt::Key_PageDown:
      userSet(value_ - pageStep_);
      break;
    case Qt::Key_PageUp:
      userSet(value_ + pageStep_);
      break;
    case Qt::Key_Home:
      userSet(min_);
      break;
    case Qt::Key_End:
      userSet(max_);
      break;
    default:
      ValueControl::keyPressEvent(event);
  }
}

void CompactSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ATheme& t = theme();
  const qreal cy = height() / 2.0;
  const qreal x = positionOf(value_);
  const QRectF track(sidePad - thumbRadius, cy - trackHeight / 2, trackEnd() - sidePad + 2 * thumbRadius, trackHeight);
  p.setPen(Qt::NoPen);
  p.setBrush(t.borderColor);
  p.drawRoundedRect(track, trackHeight / 2, trackHeight / 2);
  p.setBrush(accentColor);
  p.drawRoundedRect(QRectF(track.left(), track.top(), x - track.left(), trackHeight), trackHeight / 2, trackHeight / 2);

  const QRectF thumb(x - thumbRadius, cy - thumbRadius, 2 * thumbRadius, 2 * thumbRadius);
  p.setBrush(QColor(0, 0, 0, isHovered() || dragging_ ? 80 : 50));
  p.drawEllipse(thumb.translated(0, 0.75));
  p.setBrush(Qt::white);
  p.drawEllipse(thumb);
  if (focusRingVisible()) {
    p.setPen(QPen(accentColor, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(thumb.adjusted(-2.5, -2.5, 2.5, 2.5));
  }
  if (valueText_) {
    p.setFont(windowFont(valuePixels));
    p.setPen(t.secondaryTextColor);
    p.drawText(QRectF(width() - valueBox_, 0, valueBox_, height()), Qt::AlignVCenter | Qt::AlignRight,
               valueText_(value_));
  }
}
