// Draws Tappora's images: the logo (assets/images/logo.png) and the tray icon
// (assets/images/tray_icon.ico with 16, 20, 22, 24, 32, 48 and 64 pixel images).
// The motif is a keycap seen from the front: a deep blue skirt, a brighter blue top face and a
// white "T" legend. Small sizes are drawn on whole and half pixels so that they stay crisp, and
// the blue reads on light and dark panels alike.
// With a second folder it also writes the desktop icons of the installed layout:
// hicolor/<n>x<n>/apps/<id>.png for the usual sizes and hicolor/scalable/apps/<id>.svg, the same
// keycap written as SVG by hand.
// Usage: tappora_icongen <images folder> [<icons folder> <application id>]

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const QColor skirt = QColor::fromRgb(0x07, 0x3A, 0xA6);
const QColor faceTop = QColor::fromRgb(0x4A, 0x8A, 0xFF);
const QColor faceBottom = QColor::fromRgb(0x0D, 0x5E, 0xF4);

qreal snap(qreal v, int size) { return size <= 32 ? std::round(v * 2) / 2 : v; }

QImage drawKeycap(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const qreal s = size;
  auto sn = [size](qreal v) { return snap(v, size); };

  // The skirt: the whole key, its lower edge showing below the top face.
  const QRectF body(sn(0.04 * s), sn(0.06 * s), sn(0.92 * s), sn(0.90 * s));
  p.setBrush(skirt);
  p.drawRoundedRect(body, 0.22 * s, 0.22 * s);

  // The top face, raised towards the top, with a light-to-accent fall.
  const QRectF face(sn(0.13 * s), sn(0.10 * s), sn(0.74 * s), sn(0.66 * s));
  QLinearGradient fall(face.topLeft(), face.bottomLeft());
  fall.setColorAt(0, faceTop);
  fall.setColorAt(1, faceBottom);
  p.setBrush(fall);
  p.drawRoundedRect(face, 0.15 * s, 0.15 * s);

  // The legend: a "T" of two bars with rounded ends.
  const qreal stroke = std::max<qreal>(sn(0.12 * s), size <= 16 ? 2.0 : 1.5);
  const qreal barY = sn(face.top() + 0.17 * s);
  const QRectF bar(sn(face.center().x() - 0.21 * s), barY, sn(0.42 * s), stroke);
  const QRectF stem(sn(face.center().x() - stroke / 2), barY, stroke, sn(face.bottom() - 0.11 * s - barY));
  p.setBrush(Qt::white);
  const qreal r = size <= 24 ? 0.5 : stroke / 2;
  p.drawRoundedRect(bar, r, r);
  p.drawRoundedRect(stem, r, r);
  return image;
}

void put16(QByteArray& out, int v) {
  out.append(char(v & 0xFF));
  out.append(char((v >> 8) & 0xFF));
}
void put32(QByteArray& out, quint32 v) {
  for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// One icon image as a 32-bit device-independent bitmap: header, BGRA rows bottom-up, then an
// all-zero AND mask (the alpha channel carries the transparency).
QByteArray dib(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  const int w = image.width(), h = image.height();
  const int maskStride = ((w + 31) / 32) * 4;
  QByteArray out;
  put32(out, 40);
  put32(out, quint32(w));
  put32(out, quint32(2 * h));
  put16(out, 1);
  put16(out, 32);
  put32(out, 0);
  put32(out, quint32(w * h * 4 + maskStride * h));
  for (int i = 0; i < 4; ++i) put32(out, 0);
  for (int y = h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      out.append(char(qBlue(row[x])));
      out.append(char(qGreen(row[x])));
      out.append(char(qRed(row[x])));
      out.append(char(qAlpha(row[x])));
    }
  }
  out.append(QByteArray(maskStride * h, '\0'));
  return out;
}

QByteArray ico(const std::vector<QImage>& images) {
  QByteArray out;
  put16(out, 0);
  put16(out, 1);
  put16(out, int(images.size()));
  std::vector<QByteArray> bodies;
  for (const QImage& image : images) bodies.push_back(dib(image));
  quint32 offset = 6 + 16 * quint32(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    out.append(char(images[i].width() >= 256 ? 0 : images[i].width()));
    out.append(char(images[i].height() >= 256 ? 0 : images[i].height()));
    out.append(char(0));
    out.append(char(0));
    put16(out, 1);
    put16(out, 32);
    put32(out, quint32(bodies[i].size()));
    put32(out, offset);
    offset += quint32(bodies[i].size());
  }
  for (const QByteArray& body : bodies) out.append(body);
  return out;
}

// The keycap of drawKeycap() at 256 units, without the pixel snapping that only small sizes need.
QByteArray svgKeycap() {
  auto n = [](qreal v) { return QByteArray::number(v * 256, 'f', 2); };
  const qreal stroke = 0.12;
  const qreal barY = 0.10 + 0.17;
  const QByteArray blue = skirt.name().toLatin1(), top = faceTop.name().toLatin1(), bottom = faceBottom.name().toLatin1();
  QByteArray svg;
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
  svg += "  <defs><linearGradient id=\"fall\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" stop-color=\"" + top +
         "\"/><stop offset=\"1\" stop-color=\"" + bottom + "\"/></linearGradient></defs>\n";
  svg += "  <rect x=\"" + n(0.04) + "\" y=\"" + n(0.06) + "\" width=\"" + n(0.92) + "\" height=\"" + n(0.90) + "\" rx=\"" +
         n(0.22) + "\" fill=\"" + blue + "\"/>\n";
  svg += "  <rect x=\"" + n(0.13) + "\" y=\"" + n(0.10) + "\" width=\"" + n(0.74) + "\" height=\"" + n(0.66) + "\" rx=\"" +
         n(0.15) + "\" fill=\"url(#fall)\"/>\n";
  svg += "  <rect x=\"" + n(0.50 - 0.21) + "\" y=\"" + n(barY) + "\" width=\"" + n(0.42) + "\" height=\"" + n(stroke) + "\" rx=\"" +
         n(stroke / 2) + "\" fill=\"#ffffff\"/>\n";
  svg += "  <rect x=\"" + n(0.50 - stroke / 2) + "\" y=\"" + n(barY) + "\" width=\"" + n(stroke) + "\" height=\"" +
         n(0.76 - 0.11 - barY) + "\" rx=\"" + n(stroke / 2) + "\" fill=\"#ffffff\"/>\n";
  svg += "</svg>\n";
  return svg;
}

bool writeDesktopIcons(const QString& dir, const QString& id) {
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString folder = QString("%1/hicolor/%2x%2/apps").arg(dir).arg(size);
    if (!QDir().mkpath(folder) || !drawKeycap(size).save(folder + "/" + id + ".png", "PNG")) return false;
  }
  const QString folder = dir + "/hicolor/scalable/apps";
  QFile svg(folder + "/" + id + ".svg");
  return QDir().mkpath(folder) && svg.open(QIODevice::WriteOnly) && svg.write(svgKeycap()) >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: %s <images folder> [<icons folder> <application id>]\n", argv[0]);
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(dir);
  if (!drawKeycap(256).save(dir + "/logo.png", "PNG")) {
    std::fprintf(stderr, "cannot write %s/logo.png\n", argv[1]);
    return 1;
  }
  std::vector<QImage> sizes;
  for (int size : {16, 20, 22, 24, 32, 48, 64}) sizes.push_back(drawKeycap(size));
  QFile file(dir + "/tray_icon.ico");
  if (!file.open(QIODevice::WriteOnly) || file.write(ico(sizes)) < 0) {
    std::fprintf(stderr, "cannot write %s/tray_icon.ico\n", argv[1]);
    return 1;
  }
  if (argc == 4 && !writeDesktopIcons(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]))) {
    std::fprintf(stderr, "cannot write the desktop icons into %s\n", argv[2]);
    return 1;
  }
  return 0;
}
