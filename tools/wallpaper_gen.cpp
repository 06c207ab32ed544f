// Draws the two wallpapers that the Keystroke page shows on its display pictures:
// assets/images/windows-11-dark.jpeg and assets/images/windows-11-light.jpeg (their names are the
// paths the page looks for). Each is a calm, abstract composition: a soft diagonal gradient, a few
// broad glows, and two overlapping translucent ribbons that sweep across the middle, in blues for
// the dark one and in pale blues and lilac for the light one. Nothing here is taken from any image.
// Usage: tappora_wallpapergen <images folder>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

struct Palette {
  QColor top, bottom;                 // the base gradient, top left to bottom right
  QColor glowA, glowB;                // two soft glows
  QColor ribbonA1, ribbonA2;          // the first ribbon, along its length
  QColor ribbonB1, ribbonB2;          // the second ribbon
  QColor rim;                         // the light edge along each ribbon
};

QColor withAlpha(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

void glow(QPainter& p, QPointF centre, qreal radius, const QColor& colour) {
  QRadialGradient g(centre, radius);
  g.setColorAt(0, colour);
  g.setColorAt(1, withAlpha(colour, 0));
  p.fillRect(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), g);
}

// A broad band between two gentle curves, from the left edge to the right one.
QPainterPath ribbon(qreal w, qreal h, qreal y0, qreal y1, qreal bend, qreal thickness) {
  QPainterPath path;
  path.moveTo(-0.05 * w, y0 * h);
  path.cubicTo(0.30 * w, (y0 - bend) * h, 0.65 * w, (y1 + bend) * h, 1.05 * w, y1 * h);
  path.lineTo(1.05 * w, (y1 + thickness) * h);
  path.cubicTo(0.65 * w, (y1 + bend + thickness * 1.4) * h, 0.30 * w, (y0 - bend + thickness * 0.6) * h,
               -0.05 * w, (y0 + thickness) * h);
  path.closeSubpath();
  return path;
}

QImage draw(const Palette& c, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  QLinearGradient base(0, 0, w, h);
  base.setColorAt(0, c.top);
  base.setColorAt(1, c.bottom);
  p.fillRect(image.rect(), base);

  glow(p, QPointF(0.22 * w, 0.30 * h), 0.55 * w, c.glowA);
  glow(p, QPointF(0.80 * w, 0.78 * h), 0.50 * w, c.glowB);

  const struct {
    qreal y0, y1, bend, thickness;
    QColor from, to;
  } bands[] = {
      {0.62, 0.36, 0.10, 0.20, c.ribbonA1, c.ribbonA2},
      {0.70, 0.48, 0.16, 0.14, c.ribbonB1, c.ribbonB2},
  };
  for (const auto& b : bands) {
    const QPainterPath path = ribbon(w, h, b.y0, b.y1, b.bend, b.thickness);
    QLinearGradient along(0, 0, w, 0);
    along.setColorAt(0, withAlpha(b.from, 0));
    along.setColorAt(0.25, b.from);
    along.setColorAt(1, b.to);
    p.fillPath(path, along);
    QLinearGradient rim(0, 0, w, 0);
    rim.setColorAt(0, withAlpha(c.rim, 0));
    rim.setColorAt(0.5, c.rim);
    rim.setColorAt(1, withAlpha(c.rim, 0));
    p.strokePath(path, QPen(QBrush(rim), 0.004 * w));
  }
  p.end();
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // finds the JPEG writer among the image plugins
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <images folder>\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  const Palette dark{QColor(0x0B, 0x12, 0x2B), QColor(0x04, 0x07, 0x14),
                     QColor(0x1F, 0x4F, 0xC8, 150), QColor(0x3A, 0x2A, 0x9E, 120),
                     QColor(0x2F, 0x7B, 0xFF, 170), QColor(0x12, 0x3A, 0xB0, 140),
                     QColor(0x5B, 0x8C, 0xFF, 120), QColor(0x7A, 0x4D, 0xE0, 110),
                     QColor(0xB8, 0xD4, 0xFF, 90)};
  const Palette light{QColor(0xE9, 0xF1, 0xFC), QColor(0xC9, 0xDA, 0xF3),
                      QColor(0xFF, 0xFF, 0xFF, 200), QColor(0xB7, 0xC7, 0xF5, 150),
                      QColor(0x7F, 0xAE, 0xF5, 150), QColor(0x4F, 0x86, 0xE8, 120),
                      QColor(0xB9, 0xA8, 0xF0, 120), QColor(0x8E, 0xB8, 0xF7, 110),
                      QColor(0xFF, 0xFF, 0xFF, 150)};
  const struct {
    const char* name;
    const Palette& palette;
  } outputs[] = {{"windows-11-dark.jpeg", dark}, {"windows-11-light.jpeg", light}};
  for (const auto& out : outputs) {
    const QString path = folder + QLatin1Char('/') + QLatin1String(out.name);
    if (!draw(out.palette, 1920, 1080).save(path, "JPEG", 88)) {
      std::fprintf(stderr, "could not write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
