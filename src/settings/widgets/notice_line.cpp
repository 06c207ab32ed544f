#include "settings/widgets/notice_line.h"

#include <QPainter>

#include "settings/widgets/control.h"
#include "theme.h"

namespace {
constexpr int padding = 10;
constexpr int glyphSize = 18;
constexpr int gap = 8;
constexpr qreal radius = 12;
}  // namespace

NoticeLine::NoticeLine(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("noticeLine"));
  setFont(windowFont(12.5, QFont::Medium));
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setContentsMargins(padding + glyphSize + gap, 8, padding, 8);
  setMinimumHeight(36);
  hide();
}

void NoticeLine::setNotice(const QString& text) {
  setText(text);
  setAccessibleName(text);
  setVisible(!text.isEmpty());
}

void NoticeLine::paintEvent(QPaintEvent* event) {
  {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ATheme& t = AThemeProvider::of(this);
    p.setPen(QPen(t.borderColor, 0.5));
    p.setBrush(t.surfaceColor);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), radius, radius);
    paintIcon(p, QRectF(padding, (height() - glyphSize) / 2.0, glyphSize, glyphSize), "warning", glyphSize, glyphColor);
  }
  QLabel::paintEvent(event);
}
