#include "settings/widgets/sidebar_item.h"

#include <QPainter>

SidebarItem::SidebarItem(std::string icon, QString label, Kind kind, QWidget* parent)
    : Control(parent), icon_(std::move(icon)), label_(std::move(label)) {
  setAccessibleName(label_);
  if (kind == Kind::page) {
    setCheckable(true);
    setAutoExclusive(true);
    setAccessibleRole(QAccessible::PageTab);
  }
  setCursor(Qt::PointingHandCursor);
  setFont(windowFont(14, QFont::Medium));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(sizeHint().height());
}

void SidebarItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ATheme& t = theme();
  const QRectF box = QRectF(rect());
  QColor fill = Qt::transparent;
  if (isChecked())
    fill = accentColor;
  else if (isHovered())
    fill = t.tileColor;
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(box, 10, 10);
  const QColor ink = isChecked() ? QColor(Qt::white) : t.secondaryTextColor;
  const QRectF iconBox(12, (height() - 20) / 2.0, 20, 20);
  paintIcon(p, iconBox, icon_, 20, ink);
  p.setFont(font());
  p.setPen(ink);
  p.drawText(QRectF(iconBox.right() + 12, 0, width() - iconBox.right() - 24, height()),
             Qt::AlignVCenter | Qt::AlignLeft, label_);
  paintFocusRing(p, box, 10, isChecked());
}
