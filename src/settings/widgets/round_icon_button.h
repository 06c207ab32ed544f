#pragma once
// A round 32-pixel button with one glyph (the Keystroke page's display refresh); the caller gives
// it its accessible name and tooltip.

#include <QPainter>
#include <string>

#include "settings/widgets/control.h"
#include "theme.h"

class RoundIconButton : public Control {
 public:
  RoundIconButton(std::string glyph, QWidget* parent = nullptr) : Control(parent), glyph_(std::move(glyph)) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(32, 32);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ATheme& t = theme();
    if (isHovered()) {
      p.setPen(Qt::NoPen);
      p.setBrush(t.borderColor);
      p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    paintIcon(p, QRectF(rect()), glyph_, 20, t.primaryTextColor);
    paintFocusRing(p, QRectF(rect()), height() / 2.0);
  }

 private:
  std::string glyph_;
};
