#include "settings/widgets/text_field.h"

#include <QPainter>

#include "theme.h"

namespace {
constexpr qreal fieldRadius = 8;
}  // namespace

TextField::TextField(const QString& placeholder, QWidget* parent) : QLineEdit(parent) {
  setPlaceholderText(placeholder);
  setAccessibleName(placeholder);
  setFrame(false);
  setFont(windowFont(14));
  setTextMargins(10, 0, 10, 0);
  setFixedHeight(sizeHint().height());
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The field paints its box itself; the line edit draws only the text and the cursor over it.
  QPalette own;
  own.setColor(QPalette::Base, Qt::transparent);
  setPalette(own);
}

void TextField::paintEvent(QPaintEvent* event) {
  {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ATheme& t = AThemeProvider::of(this);
    p.setPen(QPen(hasFocus() ? accentColor : t.borderColor, hasFocus() ? 1.5 : 1));
    p.setBrush(t.surfaceColor);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), fieldRadius, fieldRadius);
  }
  QLineEdit::paintEvent(event);
}
