// The cursor painters rendered offscreen: rings, discs and dashes where the table puts them,
// squircles built as written, cross-hairs that follow the canvas.

#include <QImage>
#include <QPainter>
#include <QtTest>
#include <cmath>
#include <numbers>
#include <vector>

#include "model/cursor_theme.h"

namespace {

const QColor green(0x1E, 0xFF, 0x74);
constexpr int imageSide = 100;
constexpr int canvasOffset = 25;  // the canvas sits at (25, 25) so shapes beyond it stay visible

QImage render(const std::string& theme, double canvas = 50) {
  QImage image(imageSide, imageSide, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.translate(canvasOffset, canvasOffset);
  CursorTheme{theme}.cursorPainter(green)->paint(p, QSizeF(canvas, canvas));
  return image;
}

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

struct Probe {
  int x, y, alpha;
};
using Probes = std::vector<Probe>;

// Pixels whose radial extent along the four axes is [k, k+1] from the centre (50, 50) of the
// 50 × 50 canvas.
Probes radial(std::initializer_list<std::pair<int, int>> bands) {
  Probes probes;
  for (auto [k, alpha] : bands) {
    probes.push_back({50 + k, 50, alpha});
    probes.push_back({49 - k, 50, alpha});
    probes.push_back({50, 50 + k, alpha});
    probes.push_back({50, 49 - k, alpha});
  }
  return probes;
}

// Runs of dash coverage met when walking once round the circle of radius `r` about (50, 50).
std::vector<double> dashRuns(const QImage& image, double r, int threshold) {
  constexpr int samples = 1440;
  std::vector<bool> on(samples);
  for (int i = 0; i < samples; ++i) {
    const double a = 2 * std::numbers::pi * i / samples;
    on[i] = alphaAt(image, int(std::floor(50 + r * std::cos(a))), int(std::floor(50 + r * std::sin(a)))) > threshold;
  }
  int start = 0;
  while (start < samples && on[start]) ++start;  // begin the walk in a gap
  std::vector<double> runs;
  int length = 0;
  for (int i = 1; i <= samples; ++i) {
    if (on[(start + i) % samples]) {
      ++length;
    } else if (length) {
      // A lone edge pixel touched by anti-aliasing is no dash.
      if (length > 4) runs.push_back(length * 2 * std::numbers::pi * r / samples);
      length = 0;
    }
  }
  return runs;
}

}  // namespace

Q_DECLARE_METATYPE(Probes)

class TestCursorTheme : public QObject {
  Q_OBJECT
 private slots:
  void catalogueOrder() {
    const QStringList expected = {"Default",
                                  "Outline",
                                  "Filled",
                                  "Outside border",
                                  "Outside border filled",
                                  "Dashed Outside border",
                                  "Dashed Inside border",
                                  "Dashed outlined border",
                                  "Dashed filled border",
                                  "Dashed outlined filled border",
                                  "Squircle Filled rotated",
                                  "Squircle Outlined rotated",
                                  "Squircle Inside Outlined rotated",
                                  "Squircle Filled",
                                  "Squircle Outlined",
                                  "Squircle Inside Outlined",
                                  "CrossHair",
                                  "CrossHair2"};
    QStringList names;
    for (const auto& [name, theme] : cursorThemes()) {
      QCOMPARE(theme.name, name);
      names << QString::fromStdString(name);
    }
    QCOMPARE(names, expected);
  }

  void painterClass_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("rotated");  // -1: not a squircle
    QTest::newRow("Default") << "Default"
                             << "DefaultCursor" << -1;
    QTest::newRow("Dashed Outside border") << "Dashed Outside border"
                                           << "DashedOutlsideBorderCursor" << -1;
    QTest::newRow("Dashed outlined filled") << "Dashed outlined filled border"
                                            << "DashedOutilnedFilledBorderCursor" << -1;
    QTest::newRow("Squircle Filled rotated") << "Squircle Filled rotated"
                                             << "SquricleFilledCursor" << 1;
    QTest::newRow("Squircle Inside Outlined") << "Squircle Inside Outlined"
                                              << "SquricleInsideOutlinedCursor" << 0;
    QTest::newRow("CrossHair2") << "CrossHair2"
                                << "CrossHair2" << -1;
    QTest::newRow("unknown") << "Sparkles"
                             << "DefaultCursor" << -1;
    QTest::newRow("case differs") << "crosshair"
                                  << "DefaultCursor" << -1;
  }
  void painterClass() {
    QFETCH(QString, theme);
    QFETCH(QString, className);
    QFETCH(int, rotated);
    const auto painter = CursorTheme{theme.toStdString()}.cursorPainter(QColor(0x11, 0x22, 0x33, 40));
    const auto& p = *painter;
    QVERIFY2(QString(typeid(p).name()).endsWith(QString::number(className.size()) + className), typeid(p).name());
    QCOMPARE(painter->color, QColor(0x11, 0x22, 0x33));  // the colour arrives opaque
    if (rotated >= 0) QCOMPARE(dynamic_cast<const SquircleCursorBase&>(p).rotated, rotated == 1);
  }

  void opacityRounding_data() {
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("alpha");
    QTest::newRow("faint") << 0.4 << 102;
    QTest::newRow("0.3 rounds up from 76.5") << 0.3 << 77;
    QTest::newRow("0.6") << 0.6 << 153;
    QTest::newRow("1") << 1.0 << 255;
  }
  void opacityRounding() {
    QFETCH(double, opacity);
    QFETCH(int, alpha);
    QCOMPARE(cursor_paint::withOpacity(green, opacity).alpha(), alpha);
    QCOMPARE(cursor_paint::withOpacity(green, opacity).rgb(), green.rgb());
  }

  // Alpha at chosen pixels: 255 where a full stroke covers the pixel, 102 where only a faint one
  // does, 0 off the shape. The rings of radius 32 and the disc of radius 34 reach past the
  // 50 × 50 canvas and are drawn there too.
  void painterPixels_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<double>("canvas");
    QTest::addColumn<Probes>("probes");
    QTest::newRow("Default") << "Default" << 50.0
                             << radial({{0, 0}, {20, 0}, {24, 102}, {28, 102}, {31, 255}, {32, 255}, {35, 0}});
    QTest::newRow("Outline") << "Outline" << 50.0 << radial({{10, 0}, {28, 0}, {31, 255}, {32, 255}, {35, 0}});
    QTest::newRow("Filled") << "Filled" << 50.0 << radial({{0, 102}, {28, 102}, {31, 255}, {35, 0}});
    QTest::newRow("Outside border") << "Outside border" << 50.0
                                    << radial({{24, 0}, {27, 255}, {31, 102}, {35, 102}, {38, 0}});
    QTest::newRow("Outside border filled")
        << "Outside border filled" << 50.0 << radial({{0, 102}, {23, 255}, {28, 102}, {33, 102}, {35, 0}});
    QTest::newRow("Dashed Outside border")
        << "Dashed Outside border" << 50.0 << radial({{20, 0}, {30, 102}, {33, 102}, {36, 0}});
    QTest::newRow("Dashed Inside border") << "Dashed Inside border" << 50.0 << radial({{20, 0}, {24, 102}, {34, 0}});
    QTest::newRow("Dashed outlined border")
        << "Dashed outlined border" << 50.0 << radial({{22, 0}, {25, 102}, {27, 148}, {33, 102}, {36, 0}});
    QTest::newRow("Dashed filled border") << "Dashed filled border" << 50.0 << radial({{0, 102}, {26, 102}, {33, 0}});
    QTest::newRow("Dashed outlined filled border")
        << "Dashed outlined filled border" << 50.0 << radial({{0, 102}, {20, 102}, {30, 102}, {35, 0}});
    // On the 45 × 45 preview canvas (centre 47.5, 47.5): ring radius 22.5, arms 45 long.
    QTest::newRow("CrossHair on 45") << "CrossHair" << 45.0
                                     << Probes{{27, 47, 102}, {67, 47, 102}, {47, 27, 102}, {47, 67, 102},
                                               {21, 47, 0},   {73, 47, 0},   {47, 21, 0},   {35, 35, 0},
                                               {63, 63, 255}, {31, 63, 255}, {28, 47, 102}};
    QTest::newRow("CrossHair2 on 45") << "CrossHair2" << 45.0
                                      << Probes{{27, 47, 102}, {67, 47, 102}, {21, 47, 0}, {63, 63, 255},
                                                {55, 55, 153}, {39, 39, 153}, {59, 59, 0}, {52, 52, 0}};
    // On the 50 × 50 canvas the same probes fall inside the larger ring instead.
    QTest::newRow("CrossHair on 50") << "CrossHair" << 50.0 << Probes{{63, 63, 0},   {67, 67, 255}, {27, 50, 102},
                                                                      {24, 50, 255}, {21, 50, 0},   {50, 77, 0}};
  }
  void painterPixels() {
    QFETCH(QString, theme);
    QFETCH(double, canvas);
    QFETCH(Probes, probes);
    const QImage image = render(theme.toStdString(), canvas);
    for (const Probe& probe : probes) {
      const int alpha = alphaAt(image, probe.x, probe.y);
      QVERIFY2(
          std::abs(alpha - probe.alpha) <= 3,
          qPrintable(QString("(%1, %2): alpha %3, expected %4").arg(probe.x).arg(probe.y).arg(alpha).arg(probe.alpha)));
      if (alpha == 255) QCOMPARE(image.pixelColor(probe.x, probe.y), green);
    }
  }

  // Dash 5, gap 14 along the outline, stroked 4 wide with round ends: on the radius-25 ring
  // (length 157) nine dashes, the last meeting the first; on the radius-30 ring (length 188) ten.
  // Each visible dash is the 5-long piece plus two round ends.
  void dashedRings_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<double>("pathRadius");
    QTest::addColumn<double>("sampleRadius");
    QTest::addColumn<int>("threshold");  // between the alpha off and on a dash
    QTest::addColumn<int>("runs");
    QTest::newRow("Dashed Outside border") << "Dashed Outside border" << 25.0 << 24.0 << 50 << 8;
    QTest::newRow("Dashed Inside border") << "Dashed Inside border" << 30.0 << 30.0 << 135 << 10;
    QTest::newRow("Dashed outlined border") << "Dashed outlined border" << 30.0 << 31.0 << 135 << 10;
    QTest::newRow("Dashed filled border") << "Dashed filled border" << 30.0 << 29.0 << 135 << 10;
    QTest::newRow("Dashed outlined filled border") << "Dashed outlined filled border" << 25.0 << 25.0 << 135 << 8;
  }
  void dashedRings() {
    QFETCH(QString, theme);
    QFETCH(double, pathRadius);
    QFETCH(double, sampleRadius);
    QFETCH(int, threshold);
    QFETCH(int, runs);
    const std::vector<double> found = dashRuns(render(theme.toStdString()), sampleRadius, threshold);
    QString all;
    for (double f : found) all += QString::number(f, 'f', 1) + " ";
    QVERIFY2(int(found.size()) == runs, qPrintable(all));
    const double offset = std::abs(sampleRadius - pathRadius);
    const double expected = 5 * sampleRadius / pathRadius + 2 * std::sqrt(4 - offset * offset);
    const double shortest = *std::min_element(found.begin(), found.end());
    QVERIFY2(std::abs(shortest - expected) < 1.5,
             qPrintable(QString("dash %1, expected %2").arg(shortest).arg(expected)));
  }

  void dashPathLengths() {
    QPainterPath line;
    line.moveTo(0, 0);
    line.lineTo(50, 0);
    const QPainterPath dashes = cursor_paint::dashPath(line, 5, 14);
    // Dashes at [0,5], [19,24], [38,43]; a fourth would start at 57.
    std::vector<std::pair<double, double>> pieces;
    for (int i = 0; i < dashes.elementCount(); ++i) {
      const auto e = dashes.elementAt(i);
      if (e.isMoveTo())
        pieces.emplace_back(e.x, e.x);
      else
        pieces.back().second = e.x;
    }
    std::erase_if(pieces, [](auto p) { return p.first == p.second; });
    QCOMPARE(pieces.size(), std::size_t(3));
    QCOMPARE(pieces[0], std::make_pair(0.0, 5.0));
    QCOMPARE(pieces[1], std::make_pair(19.0, 24.0));
    QCOMPARE(pieces[2], std::make_pair(38.0, 43.0));
  }

  // The path as written, by its on-curve points: with radius 40 on the 60 × 60 rectangle each
  // straight piece runs 20 backwards (top: from (35, -5) to (15, -5)); with 30 the pieces have no
  // length; the radius is clamped to the shorter side, not to half of it.
  void squirclePathPoints_data() {
    QTest::addColumn<double>("radius");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::newRow("40 runs backwards") << 40.0 << QList<QPointF>{{-5, 35}, {35, -5}, {15, -5}, {55, 35}, {55, 15},
                                                                 {15, 55}, {35, 55}, {-5, 15}, {-5, 35}};
    QTest::newRow("30 meets in the middle") << 30.0 << QList<QPointF>{{-5, 25}, {25, -5}, {55, 25}, {25, 55}, {-5, 25}};
    QTest::newRow("clamped to the side") << 100.0 << QList<QPointF>{{-5, 55}, {55, -5}, {-5, -5}, {55, 55}, {55, -5},
                                                                    {-5, 55}, {55, 55}, {-5, -5}, {-5, 55}};
    QTest::newRow("negative is square") << -3.0 << QList<QPointF>{{-5, -5}, {55, -5}, {55, 55}, {-5, 55}, {-5, -5}};
  }
  void squirclePathPoints() {
    QFETCH(double, radius);
    QFETCH(QList<QPointF>, points);
    const QPainterPath path = cursor_paint::squirclePath(QRectF(-5, -5, 60, 60), radius);
    QCOMPARE(path.fillRule(), Qt::WindingFill);
    QList<QPointF> found;
    for (int i = 0; i < path.elementCount(); ++i) {
      const auto e = path.elementAt(i);
      if (e.type == QPainterPath::CurveToElement) {
        // Both control points sit at the corner the curve turns round.
        QCOMPARE(QPointF(path.elementAt(i + 1)), QPointF(e));
        QVERIFY(QPointF(e).x() == -5 || QPointF(e).x() == 55);
        QVERIFY(QPointF(e).y() == -5 || QPointF(e).y() == 55);
        found << QPointF(path.elementAt(i + 2));
        i += 2;
      } else {
        found << QPointF(e);
      }
    }
    QCOMPARE(found, points);
  }

  // The radius-40 corner curve passes 5 from the corner of the grown rectangle, i.e. through the
  // canvas corner (0, 0): the canvas-corner pixels are covered. A circle or a radius clamped to
  // half the side would leave them empty. Turned by 45 degrees the shape becomes a diamond whose
  // tip passes above the canvas and whose sides leave the canvas corners empty.
  void squircleRotation_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<Probes>("probes");
    // Image pixels: canvas corner (25, 25), canvas centre (50, 50), rounded tip of the diamond at (50, 14.6).
    QTest::newRow("upright") << "Squircle Filled" << Probes{{25, 25, 255}, {22, 22, 0},   {31, 31, 102}, {50, 50, 102},
                                                            {50, 16, 0},   {20, 50, 255}, {24, 50, 102}, {16, 50, 0}};
    QTest::newRow("rotated") << "Squircle Filled rotated"
                             << Probes{{25, 25, 0},   {26, 26, 0}, {31, 31, 102}, {50, 50, 102}, {50, 14, 255},
                                       {50, 20, 102}, {50, 11, 0}, {14, 50, 255}, {85, 50, 255}, {73, 73, 0}};
  }
  void squircleRotation() {
    QFETCH(QString, theme);
    QFETCH(Probes, probes);
    const QImage image = render(theme.toStdString());
    for (const Probe& probe : probes) {
      const int alpha = alphaAt(image, probe.x, probe.y);
      QVERIFY2(
          std::abs(alpha - probe.alpha) <= 3,
          qPrintable(QString("(%1, %2): alpha %3, expected %4").arg(probe.x).arg(probe.y).arg(alpha).arg(probe.alpha)));
    }
  }

  // Upright and rotated draw the same shape: rotating the upright image by 45 degrees about the
  // canvas centre gives the rotated image, apart from resampling at the edges.
  void rotatedIsTurnedUpright() {
    for (const char* base : {"Squircle Filled", "Squircle Outlined", "Squircle Inside Outlined"}) {
      const QImage upright = render(base);
      const QImage rotated = render(std::string(base) + " rotated");
      int mismatches = 0, painted = 0;
      for (int y = 0; y < imageSide; ++y)
        for (int x = 0; x < imageSide; ++x) {
          const double dx = x + 0.5 - 50, dy = y + 0.5 - 50;
          const double c = std::cos(-std::numbers::pi / 4), s = std::sin(-std::numbers::pi / 4);
          const int ux = int(std::floor(50 + c * dx - s * dy)), uy = int(std::floor(50 + s * dx + c * dy));
          const int expected = (ux >= 0 && uy >= 0 && ux < imageSide && uy < imageSide) ? alphaAt(upright, ux, uy) : 0;
          const int actual = alphaAt(rotated, x, y);
          if (actual) ++painted;
          if (std::abs(actual - expected) > 80) ++mismatches;
        }
      QVERIFY2(painted > 2000, base);
      QVERIFY2(mismatches < painted / 15, qPrintable(QString("%1: %2 of %3").arg(base).arg(mismatches).arg(painted)));
    }
  }

  void unknownNameDrawsDefault() {
    QCOMPARE(render("No such theme"), render("Default"));
    QVERIFY(render("Default") != render("Outline"));
    QCOMPARE(findCursorTheme("No such theme"), nullptr);
    QVERIFY(findCursorTheme("CrossHair2"));
  }
};

QTEST_MAIN(TestCursorTheme)
#include "test_cursor_theme.moc"
