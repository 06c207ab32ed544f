#include "settings/widgets/surface_card.h"

#include "theme.h"

#include <QPainter>

void SurfaceCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ATheme& t = AThemeProvider::of(this);
  p.setPen(QPen(t.borderColor, 0.5));
  p.setBrush(t.surfaceColor);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), surfaceCardRadius, surfaceCardRadius);
}
