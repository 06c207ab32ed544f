#pragma once
// A header that opens and closes a panel below it ("Advanced" on the Keystroke page): its title at
// 18 px and an arrow pointing up while open. A screen reader sees it expandable, and whether open.

#include <QAccessible>
#include <QPainter>

#include "settings/widgets/control.h"
#include "theme.h"

class ExpandHeader : public Control {
 public:
  ExpandHeader(QString title, QWidget* parent = nullptr) : Control(parent), title_(std::move(title)) {
    setObjectName(QStringLiteral("advanced"));
    setAccessibleName(title_);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(36);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  void setOpen(bool open) {
    open_ = open;
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    update();
  }
  void addAccessibleState(QAccessible::State& state) const override {
    state.expandable = true;
    state.expanded = open_;
    state.collapsed = !open_;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ATheme& t = theme();
    p.setFont(windowFont(18, QFont::DemiBold));
    p.setPen(t.primaryTextColor);
    p.drawText(rect().adjusted(2, 0, -32, 0), Qt::AlignVCenter | Qt::AlignLeft, title_);
    paintIcon(p, QRectF(width() - 30, (height() - 24) / 2.0, 24, 24),
              open_ ? "keyboard_arrow_up" : "keyboard_arrow_down", 24, t.secondaryTextColor);
    paintFocusRing(p, QRectF(rect()), 8);
  }

 private:
  QString title_;
  bool open_ = false;
};
