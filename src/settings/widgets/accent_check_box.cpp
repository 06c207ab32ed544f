#include "settings/widgets/accent_check_box.h"

#include <QPainter>
#include <QPainterPath>

AccentCheckBox::AccentCheckBox(QWidget* parent) : Control(parent) {
  setCheckable(true);
  setFixedSize(sizeHint());
  setCursor(Qt::PointingHandCursor);
}

void AccentCheckBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ATheme& t = theme();
  const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
  if (isChecked()) {
    p.setPen(Qt::NoPen);
    p.setBrush(isHovered() ? accentColor.lighter(112) : accentColor);
    p.drawRoundedRect(box, 4, 4);
    QPainterPath mark;
    mark.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
    mark.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
    mark.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
  } else {
    p.setPen(QPen(isHovered() ? t.primaryTextColor : t.secondaryTextColor, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 3, 3);
  }
  paintFocusRing(p, QRectF(rect()), 6);
}
