#include "settings/widgets/sidebar_item.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

SidebarItem::SidebarItem(std::string icon, QString label, QWidget* parent)
    : Control(parent), icon_(std::move(icon)), label_(std::move(label)) {
  setAccessibleName(label_);
  setCursor(Qt::PointingHandCursor);
  setFont(windowFont(14, QFont::Medium));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(sizeHint().height());
}

void SidebarItem::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  update();
}

void SidebarItem::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit activated();
}

void SidebarItem::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    return emit activated();
  Control::keyPressEvent(event);
}

void SidebarItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ATheme& t = theme();
  const QRectF box = QRectF(rect());
  QColor fill = Qt::transparent;
  if (selected_)
    fill = accentColor;
  else if (isHovered())
    fill = t.tileColor;
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(box, 10, 10);
  const QColor ink = selected_ ? QColor(Qt::white) : t.secondaryTextColor;
  const QRectF iconBox(12, (height() - 20) / 2.0, 20, 20);
  paintIcon(p, iconBox, icon_, 20, ink);
  p.setFont(font());
  p.setPen(ink);
  p.drawText(QRectF(iconBox.right() + 12, 0, width() - iconBox.right() - 24, height()),
             Qt::AlignVCenter | Qt::AlignLeft, label_);
  paintFocusRing(p, box, 10);
}
