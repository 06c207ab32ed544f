#include "settings/widgets/glyph_icon.h"

#include "settings/widgets/control.h"

#include <QPainter>

GlyphIcon::GlyphIcon(std::string name, int pixelSize, Tone tone, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), size_(pixelSize), tone_(tone) {
  setFixedSize(sizeHint());
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlyphIcon::setTone(Tone tone) {
  tone_ = tone;
  update();
}

void GlyphIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  const ATheme& t = AThemeProvider::of(this);
  const QColor color = tone_ == Tone::primary ? t.primaryTextColor
                       : tone_ == Tone::white ? QColor(Qt::white)
                                              : t.secondaryTextColor;
  paintIcon(p, QRectF(rect()), name_, size_, color);
}
