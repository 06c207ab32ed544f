#include "settings/widgets/toggle_switch.h"

#include <QPainter>
#include <QVariantAnimation>

ToggleSwitch::ToggleSwitch(QWidget* parent) : Control(parent), slide_(new QVariantAnimation(this)) {
  setCheckable(true);
  setFixedSize(sizeHint());
  setCursor(Qt::PointingHandCursor);
  slide_->setDuration(150);
  slide_->setEasingCurve(QEasingCurve::OutCubic);
  connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    position_ = v.toReal();
    update();
  });
  connect(this, &QAbstractButton::toggled, this, &ToggleSwitch::slideTo);
}

void ToggleSwitch::slideTo(bool checked) {
  const qreal target = checked ? 1.0 : 0.0;
  slide_->stop();
  if (isVisible()) {
    slide_->setStartValue(position_);
    slide_->setEndValue(target);
    slide_->start();
  } else {
    position_ = target;
  }
  update();
}

void ToggleSwitch::setColors(std::optional<Colors> colors) {
  colors_ = std::move(colors);
  update();
}

ToggleSwitch::Colors ToggleSwitch::currentColors() const {
  if (colors_) return *colors_;
  QColor off = theme().secondaryTextColor;
  off.setAlphaF(0.45);
  return {accentColor, off, Qt::white, Qt::white};
}

namespace {
QColor mix(const QColor& a, const QColor& b, qreal t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
}  // namespace

void ToggleSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Colors c = currentColors();
  const QRectF track = QRectF(rect()).adjusted(5, 5, -5, -5);
  const qreal radius = track.height() / 2;
  p.setPen(Qt::NoPen);
  p.setBrush(mix(c.inactiveTrack, c.activeTrack, position_));
  p.drawRoundedRect(track, radius, radius);

  const qreal inset = 3;
  const qreal d = track.height() - 2 * inset;
  const qreal x = track.left() + inset + position_ * (track.width() - 2 * inset - d);
  const QRectF thumb(x, track.top() + inset, d, d);
  QColor shadow(0, 0, 0, isHovered() ? 70 : 45);
  p.setBrush(shadow);
  p.drawEllipse(thumb.translated(0, 0.75));
  p.setBrush(mix(c.inactiveThumb, c.activeThumb, position_));
  p.drawEllipse(thumb);
  paintFocusRing(p, QRectF(rect()), rect().height() / 2.0);
}
