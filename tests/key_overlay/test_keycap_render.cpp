// The keycap panel rendered offscreen: which keys it shows and where, each template's frame and
// colours, hover opacity, keycap identity and the press animation.

#include <QDir>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QtTest>

#include "fake_timer_source.h"
#include "key_overlay/panel.h"
#include "fonts/app_fonts.h"

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(KeyCode)
Q_DECLARE_METATYPE(KeyThemeScheme)

namespace {

constexpr Argb white = 0xFFFFFFFF, yellow = 0xFFFFFF00, blue = 0xFF0000FF, magenta = 0xFFFF00FF, cyan = 0xFF00FFFF,
               red = 0xFFFF0000, green = 0xFF00FF00, black = 0xFF000000;

// Every colour distinct, so that a probe tells which rule painted a pixel.
KeyThemeScheme fullScheme() { return {"test", white, yellow, blue, magenta, cyan, red, green}; }
KeyThemeScheme bareScheme() { return {"bare", white, std::nullopt, blue, std::nullopt, std::nullopt, red, green}; }
KeyThemeScheme noShadowScheme() {
  return {"flat", white, std::nullopt, blue, std::nullopt, std::nullopt, std::nullopt, green};
}

const QStringList templateNames = {"Default", "Laptop", "Magic board", "GrKey", "Shadow", "Rounded", "Info"};

bool near(QColor a, QColor b, int tolerance = 3) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

QString describe(QColor c) { return c.name(QColor::HexArgb); }

struct Panel {
  Observable<CacheState> cacheState{CacheState{}};
  Observable<KeyMap> keySignal;
  Observable<bool> hoverSignal{false};
  FakeTimerSource timers;
  KeyOverlayApp app{cacheState, keySignal, hoverSignal, timers};
  int clock = 0;

  explicit Panel(QString name = "Default", KeyThemeScheme scheme = fullScheme(), double horizontal = 0.0) {
    app.resize(1200, 88);
    configure([&](CacheState& s) {
      s.keystroke_theme_name = name.toStdString();
      s.keystroke_theme_scheme_name = scheme;
      s.key_stroke_horizontal_align = horizontal;
      s.key_stroke_vertical_align = 0;
    });
  }
  template <typename F>
  void configure(F change) {
    CacheState s = cacheState.value();
    change(s);
    cacheState.set(s, true);
  }
  // A key press: a later time text than every earlier one, then the forced notification.
  void press(Key key, KeyPress how = {}) {
    KeyMap& map = keySignal.mutableValue();
    map.put(key, QStringLiteral("2024-05-01T09:30:%1.000").arg(10 + clock++, 2, 10, QChar('0')).toStdString(), how);
    keySignal.setForce();
  }
  void release(Key key) {
    keySignal.mutableValue().remove(key);
    keySignal.setForce();
  }
  void settle() { timers.advance(200ms); }
  QImage image() {
    QImage img(app.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    app.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
  }
  std::vector<Key> shown() const {
    std::vector<Key> keys;
    for (const auto& k : app.keycaps()) keys.push_back(k->logicalKey());
    return keys;
  }
  QColor at(const QImage& img, QPointF p) const { return img.pixelColor(p.toPoint()); }
};

bool anyPixelNear(const QImage& img, const QRect& area, QColor colour) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (near(img.pixelColor(x, y), colour, 40)) return true;
  return false;
}

}  // namespace

class TestKeycapRender : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    app_fonts::setAppDir(QStringLiteral(TAPPORA_TEST_APP_DIR));
    app_fonts::ensureLoaded();
  }

  // The count badge follows the keycap in every template, in the keycap's own colours: a rim of the
  // shadow colour (the text colour without one), the key colour inside, the count in the text colour.
  // The keycap itself stays where it was and as wide.
  void repeatBadge_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<KeyThemeScheme>("scheme");
    QTest::addColumn<QColor>("rim");
    for (const QString& n : templateNames) {
      QTest::addRow("%s", qPrintable(n)) << n << fullScheme() << QColor::fromRgba(red);
      QTest::addRow("%s, no shadow", qPrintable(n)) << n << noShadowScheme() << QColor::fromRgba(white);
    }
  }
  void repeatBadge() {
    QFETCH(QString, name);
    QFETCH(KeyThemeScheme, scheme);
    QFETCH(QColor, rim);
    Panel once(name, scheme);
    once.press(KeyCode::KeyA);
    once.settle();
    Panel thrice(name, scheme);
    thrice.press(KeyCode::KeyA, KeyPress{.repeat = 3});
    thrice.settle();
    const KeyCapTheme& keycap = *thrice.app.keycaps().front();
    QCOMPARE(keycap.repeatCount(), 3);
    QCOMPARE(thrice.app.keycapRect(0), once.app.keycapRect(0));
    const QRectF badge = keycap.badgeRect(thrice.app.keycapRect(0).topLeft());
    QVERIFY(badge.left() >= thrice.app.keycapRect(0).right());
    // The panel grows by the badge, and holds it.
    QCOMPARE(thrice.app.panelRect().width(), once.app.panelRect().width() + badge.right() - thrice.app.keycapRect(0).right());
    QVERIFY(thrice.app.panelRect().contains(badge));

    const QImage img = thrice.image();
    const QColor key = QColor::fromRgba(*scheme.key);
    const QColor text = QColor::fromRgba(scheme.textColor);
    const QPoint onRim(qFloor(badge.left()), qFloor(badge.center().y()));
    QVERIFY2(near(img.pixelColor(onRim), rim, 40), qPrintable(describe(img.pixelColor(onRim))));
    QVERIFY2(near(thrice.at(img, QPointF(badge.left() + 5, badge.center().y())), key),
             qPrintable(describe(thrice.at(img, QPointF(badge.left() + 5, badge.center().y())))));
    QVERIFY(anyPixelNear(img, badge.adjusted(6, 4, -6, -4).toRect(), text));
    // Left of the badge the panel is as it was without it.
    const QImage plain = once.image();
    const QRect keycapArea = thrice.app.keycapRect(0).toRect().adjusted(0, 0, -1, -1);
    QCOMPARE(img.copy(keycapArea), plain.copy(keycapArea));
    if (!qEnvironmentVariableIsEmpty("TAPPORA_RENDER_DIR") && scheme.id == "test") {
      Panel real(name, findKeystrokeTemplate(name.toStdString())->defaultScheme());
      real.configure([](CacheState& s) { s.show_mouse_clicks = true; });
      real.press(KeyCode::ControlLeft);
      real.press(KeyCode::KeyZ, KeyPress{.withShortcutModifier = true, .modifiers = 1u << 7, .repeat = 4});
      real.settle();
      const QImage shot = real.image().copy(real.app.panelRect().toAlignedRect());
      QVERIFY(shot.save(QDir(qEnvironmentVariable("TAPPORA_RENDER_DIR")).filePath("badge-" + name + ".png")));
    }
  }

  // A count of one draws no badge; nor does a modifier pressed again.
  void noBadgeForSinglePresses() {
    Panel p;
    p.press(KeyCode::ControlLeft);
    p.press(KeyCode::KeyC);
    p.settle();
    QCOMPARE(p.app.keycaps().size(), std::size_t{2});
    for (const auto& k : p.app.keycaps()) {
      QCOMPARE(k->slotWidth(), k->width());
      QVERIFY(k->badgeRect(QPointF()).isEmpty());
    }
    QCOMPARE(p.app.panelRect().width(), 8 + 70 + 8 + 64 + 8.0);
  }

  // With "shortcuts" the panel draws what the key state lets through: typing alone leaves no panel,
  // a shortcut shows whole.
  void shortcutsOnlyPanel() {
    Panel p;
    p.configure([](CacheState& s) { s.keystroke_filter = keystrokeFilterShortcuts; });
    p.press(KeyCode::ShiftLeft);
    p.press(KeyCode::KeyA);
    p.settle();
    QVERIFY(p.app.keycaps().empty());
    QVERIFY(p.app.panelRect().isEmpty());
    p.release(KeyCode::KeyA);
    p.press(KeyCode::ControlLeft);
    p.press(KeyCode::KeyS, KeyPress{.withShortcutModifier = true});
    p.settle();
    QCOMPARE(p.shown(), (std::vector<Key>{KeyCode::ShiftLeft, KeyCode::ControlLeft, KeyCode::KeyS}));
    p.configure([](CacheState& s) { s.keystroke_filter = keystrokeFilterAll; });
    QCOMPARE(p.shown(), (std::vector<Key>{KeyCode::ShiftLeft, KeyCode::ControlLeft, KeyCode::KeyS}));
  }

  void templateByName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("drawnBy");
    for (const QString& n : templateNames) QTest::newRow(qPrintable(n)) << n << n;
    QTest::newRow("unknown name") << "Old theme"
                                  << "Default";
    QTest::newRow("names are case-sensitive") << "shadow"
                                              << "Default";
    QTest::newRow("empty name") << ""
                                << "Default";
  }
  void templateByName() {
    QFETCH(QString, name);
    QFETCH(QString, drawnBy);
    const auto cap = getThemeWidget(name, KeyCode::KeyA, fullScheme());
    QCOMPARE(cap->templateName(), drawnBy);
    QCOMPARE(cap->logicalKey(), KeyCode::KeyA);
    QCOMPARE(cap->keyChar(), QStringLiteral("A"));
    QCOMPARE(cap->theme().id, std::string("test"));
    QVERIFY(!cap->identity());
  }

  void keycapWidths_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<KeyCode>("key");
    QTest::addColumn<qreal>("width");
    for (const QString& n : templateNames) {
      const qreal extra = n == "Rounded" ? 6 : 0;
      QTest::addRow("%s, Left Shift", qPrintable(n)) << n << KeyCode::ShiftLeft << 136 + extra;
      QTest::addRow("%s, A", qPrintable(n)) << n << KeyCode::KeyA << 64 + extra;
      QTest::addRow("%s, Space", qPrintable(n)) << n << KeyCode::Space << 140 + extra;
      QTest::addRow("%s, Volume Up", qPrintable(n)) << n << KeyCode::VolumeUp << 90 + extra;
    }
  }
  // Labels that need two lines stay inside the key top, whatever the frame around it: nothing of
  // them runs into the shadow band, the border or past the keycap's edge.
  void longLabelsStayOnTheKeyTop_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<KeyCode>("key");
    QTest::addColumn<QRectF>("keyTop");  // in a keycap box of width w (Rounded: w + 6)
    const KeyCode longest[] = {KeyCode::MediaPlayPause, KeyCode::BrowserFavorites, KeyCode::IntlBackslash,
                               KeyCode::BrowserForward, KeyCode::GameButton16};
    for (KeyCode key : longest) {
      const qreal w = keyWidth(key);
      const QByteArray label = keyChar(key).toUtf8();
      const std::pair<const char*, QRectF> tops[] = {
          {"Default", QRectF(QPointF(6, 4), QPointF(w - 6, 54))},
          {"Laptop", QRectF(0, 0, w, 56)},
          {"GrKey", QRectF(QPointF(0, 0.3), QPointF(w, 0.7899241 * 64))},  // above the inward curve
          {"Info", QRectF(0, 0, w, 64)},
          {"Magic board", QRectF(QPointF(1.5, 1.5), QPointF(w - 1.5, 62.5))},
          {"Rounded", QRectF(QPointF(6, 4), QPointF(w + 6 - 8, 54))},
          {"Shadow", QRectF(0, 0, w, 56)},
      };
      for (const auto& [name, top] : tops)
        QTest::addRow("%s, %s", name, label.constData()) << QString(name) << key << top;
    }
  }
  void longLabelsStayOnTheKeyTop() {
    QFETCH(QString, name);
    QFETCH(KeyCode, key);
    QFETCH(QRectF, keyTop);
    // Red text on a white key top over a black shadow, on green: only the text is reddish.
    const KeyThemeScheme scheme{"fit", red, std::nullopt, white, std::nullopt, std::nullopt, black, green};
    const auto cap = getThemeWidget(name, key, scheme);
    const QPoint origin(10, 10);
    QImage img(int(cap->width()) + 20, 64 + 20, QImage::Format_ARGB32);
    img.fill(QColor::fromRgba(green));
    QPainter painter(&img);
    cap->paint(painter, origin);
    painter.end();
    const QRectF allowed = keyTop.translated(origin).adjusted(-1, -1, 1, 1);  // antialiased edges
    int ink = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        if (c.red() - std::max(c.green(), c.blue()) < 60) continue;
        ++ink;
        QVERIFY2(allowed.contains(QPointF(x + 0.5, y + 0.5)),
                 qPrintable(QString("label ink at %1,%2 outside the key top").arg(x - origin.x()).arg(y - origin.y())));
      }
    QVERIFY2(ink > 60, "the label is drawn");
  }

  void keycapWidths() {
    QFETCH(QString, name);
    QFETCH(KeyCode, key);
    QFETCH(qreal, width);
    Panel p(name);
    p.press(key);
    p.settle();
    QCOMPARE(p.app.keycaps().front()->width(), width);
    // The panel: 8 before the keycap, the keycap, 8 after it; 80 high.
    QCOMPARE(p.app.panelRect(), QRectF(0, 0, 8 + width + 8, 80));
    const QImage img = p.image();
    const qreal right = 8 + width;
    QVERIFY2(!near(p.at(img, {right - 3, 40}), QColor::fromRgba(green)),
             qPrintable(describe(p.at(img, {right - 3, 40}))));
    QVERIFY2(near(p.at(img, {right + 3, 40}), QColor::fromRgba(green)),
             qPrintable(describe(p.at(img, {right + 3, 40}))));
  }

  void colours_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<KeyCode>("key");
    QTest::addColumn<KeyThemeScheme>("scheme");
    QTest::addColumn<uint>("top");     // probed at (w / 2, 50) of the keycap
    QTest::addColumn<qreal>("edgeY");  // where the shadow band (or border) is probed, at w / 2
    QTest::addColumn<uint>("edge");
    QTest::addColumn<bool>("modifierText");  // whether the modifier text colour appears
    const auto A = KeyCode::KeyA, S = KeyCode::ShiftLeft;
    const uint roundedTop = qRgb(26, 0, 230);  // the key colour at 0.9 over the red shadow
    QTest::newRow("Default, A") << "Default" << A << fullScheme() << blue << 60.0 << red << false;
    QTest::newRow("Default, Left Shift") << "Default" << S << fullScheme() << magenta << 60.0 << cyan << true;
    QTest::newRow("Default, Left Shift, no modifier colours")
        << "Default" << S << bareScheme() << blue << 60.0 << red << false;
    QTest::newRow("Laptop, Left Shift") << "Laptop" << S << fullScheme() << magenta << 60.0 << cyan << true;
    QTest::newRow("Laptop, A") << "Laptop" << A << fullScheme() << blue << 60.0 << red << false;
    QTest::newRow("GrKey, A: band below the key") << "GrKey" << A << fullScheme() << blue << 66.0 << red << false;
    QTest::newRow("GrKey, Left Shift") << "GrKey" << S << fullScheme() << magenta << 66.0 << cyan << true;
    QTest::newRow("GrKey, no shadow: black band") << "GrKey" << A << noShadowScheme() << blue << 66.0 << black << false;
    QTest::newRow("Shadow, Left Shift: modifier colours ignored")
        << "Shadow" << S << fullScheme() << blue << 60.0 << red << false;
    QTest::newRow("Shadow, no shadow: no band") << "Shadow" << A << noShadowScheme() << blue << 60.0 << green << false;
    QTest::newRow("Info, Left Shift") << "Info" << S << fullScheme() << magenta << 60.0 << magenta << true;
    QTest::newRow("Info, A: no shadow band") << "Info" << A << fullScheme() << blue << 60.0 << blue << false;
    QTest::newRow("Magic board, Left Shift: border in shadow, not modifier shadow")
        << "Magic board" << S << fullScheme() << magenta << 0.2 << red << false;
    QTest::newRow("Magic board, no shadow: border in text colour")
        << "Magic board" << A << noShadowScheme() << blue << 0.2 << white << false;
    QTest::newRow("Rounded, A: key top at 0.9") << "Rounded" << A << fullScheme() << roundedTop << 60.0 << red << false;
    QTest::newRow("Rounded, Left Shift: full modifier key")
        << "Rounded" << S << fullScheme() << magenta << 60.0 << cyan << true;
  }
  void colours() {
    QFETCH(QString, name);
    QFETCH(KeyCode, key);
    QFETCH(KeyThemeScheme, scheme);
    QFETCH(uint, top);
    QFETCH(qreal, edgeY);
    QFETCH(uint, edge);
    QFETCH(bool, modifierText);
    Panel p(name, scheme);
    p.press(key);
    p.settle();
    const QImage img = p.image();
    const QRectF cap = p.app.keycapRect(0);
    const QColor topPixel = p.at(img, cap.topLeft() + QPointF(cap.width() / 2, 50));
    const QColor edgePixel = p.at(img, cap.topLeft() + QPointF(cap.width() / 2, edgeY));
    QVERIFY2(near(topPixel, QColor::fromRgba(top)), qPrintable(describe(topPixel)));
    QVERIFY2(near(edgePixel, QColor::fromRgba(edge)), qPrintable(describe(edgePixel)));
    QCOMPARE(anyPixelNear(img, cap.toAlignedRect(), QColor::fromRgba(yellow)), modifierText);
  }

  void modifiersInPressOrderThenLatestKey() {
    Panel p;
    p.press(KeyCode::ControlLeft);
    p.press(KeyCode::ShiftLeft);
    p.press(KeyCode::KeyA);
    QCOMPARE(p.shown(), (std::vector<Key>{KeyCode::ControlLeft, KeyCode::ShiftLeft, KeyCode::KeyA}));
    QCOMPARE(p.app.keycapRect(1).left(), 8.0 + 70 + 8);
    QCOMPARE(p.app.keycapRect(2).left(), 8.0 + 70 + 8 + 136 + 8);
    // A modifier pressed again moves behind the others, as its press time is now the latest.
    p.press(KeyCode::ControlLeft);
    QCOMPARE(p.shown(), (std::vector<Key>{KeyCode::ShiftLeft, KeyCode::ControlLeft, KeyCode::KeyA}));
    // Side-less Meta counts as a modifier here (drawn with the other face).
    p.press(KeyCode::Meta);
    QCOMPARE(p.shown().at(2), KeyCode::Meta);
  }

  void onlyTheLatestOtherKey() {
    Panel p;
    p.press(KeyCode::KeyA);
    p.press(KeyCode::KeyB);
    QCOMPARE(p.shown(), std::vector<Key>{KeyCode::KeyB});
    p.release(KeyCode::KeyB);
    QCOMPARE(p.shown(), std::vector<Key>{KeyCode::KeyA});
  }

  void nothingForEmptyOrHidden() {
    Panel p;
    QVERIFY(p.app.panelRect().isEmpty());
    QCOMPARE(p.image(), [&] {
      QImage blank(p.app.size(), QImage::Format_ARGB32_Premultiplied);
      blank.fill(Qt::transparent);
      return blank;
    }());
    p.press(KeyCode::KeyA);
    QVERIFY(!p.app.panelRect().isEmpty());
    p.configure([](CacheState& s) { s.show_keystrokes = false; });
    QVERIFY(p.app.keycaps().empty());
    QVERIFY(p.app.panelRect().isEmpty());
    const QImage hidden = p.image();
    for (int y = 0; y < hidden.height(); y += 4)
      for (int x = 0; x < hidden.width(); x += 4) QCOMPARE(qAlpha(hidden.pixel(x, y)), 0);
    p.configure([](CacheState& s) { s.show_keystrokes = true; });
    p.release(KeyCode::KeyA);
    QVERIFY(p.app.panelRect().isEmpty());
  }

  void alignment_data() {
    QTest::addColumn<double>("horizontal");
    QTest::addColumn<double>("vertical");
    QTest::addColumn<QRectF>("panel");
    // One A keycap: a panel 80 wide and 80 high in a 1200 × 88 window.
    QTest::newRow("0.5 centres") << 0.5 << 0.5 << QRectF(560, 4, 80, 80);
    QTest::newRow("left and top") << 0.0 << 0.0 << QRectF(0, 0, 80, 80);
    QTest::newRow("right and bottom") << 1.0 << 1.0 << QRectF(1120, 8, 80, 80);
    QTest::newRow("defaults") << 0.98 << 0.02 << QRectF(0.98 * 1120, 0.02 * 8, 80, 80);
  }
  void alignment() {
    QFETCH(double, horizontal);
    QFETCH(double, vertical);
    QFETCH(QRectF, panel);
    Panel p;
    p.configure([&](CacheState& s) {
      s.key_stroke_horizontal_align = horizontal;
      s.key_stroke_vertical_align = vertical;
    });
    p.press(KeyCode::KeyA);
    QCOMPARE(p.app.panelRect().topLeft(), panel.topLeft());
    QCOMPARE(p.app.panelRect().size(), panel.size());
    p.settle();
    const QImage img = p.image();
    // The window colour just inside the panel's corners region, nothing just outside it.
    QVERIFY(near(p.at(img, panel.topLeft() + QPointF(40, 4)), QColor::fromRgba(green)));
    if (panel.left() >= 2) QCOMPARE(p.at(img, panel.topLeft() + QPointF(-2, 40)).alpha(), 0);
  }

  void panelCutAtTheWindowEdge() {
    Panel p;
    p.app.resize(200, 88);
    p.press(KeyCode::ControlLeft);
    p.press(KeyCode::ShiftLeft);
    p.press(KeyCode::Space);
    QCOMPARE(p.app.panelRect().width(), 200.0);
    QCOMPARE(p.app.keycapRect(0).left(), 8.0);
  }

  void hoverFadesThePanelAsOneLayer() {
    Panel p;
    p.press(KeyCode::KeyA);
    p.settle();
    const QPointF top = p.app.keycapRect(0).topLeft() + QPointF(32, 50);
    QVERIFY(near(p.at(p.image(), top), QColor::fromRgba(blue)));
    p.hoverSignal.set(true);
    const QColor faded = p.at(p.image(), top);
    // Half opacity, and the key top does not show the shadow under it.
    QVERIFY2(std::abs(faded.alpha() - 128) <= 2, qPrintable(describe(faded)));
    QVERIFY2(faded.red() <= 3 && faded.blue() >= 250, qPrintable(describe(faded)));
    p.hoverSignal.set(false);
    QVERIFY(near(p.at(p.image(), top), QColor::fromRgba(blue)));
  }

  void pressAnimationGrowsFromTheBottomCentre() {
    Panel p;
    p.press(KeyCode::KeyA);
    const KeyCapTheme& cap = *p.app.keycaps().front();
    const auto start = p.timers.now();
    const double first = cap.animation().scale(start);
    QVERIFY2(first > 0.8 && first < 0.88, qPrintable(QString::number(first)));
    QCOMPARE(cap.animation().scale(start + 100ms), 1.0);
    // A wall clock set back during the animation ends it instead of keeping the keycap small.
    QCOMPARE(cap.animation().scale(start - 1h), 1.0);
    QVERIFY(!cap.animation().running(start - 1h));
    double last = first;
    for (int ms = 10; ms <= 100; ms += 10) {
      const double s = cap.animation().scale(start + std::chrono::milliseconds(ms));
      QVERIFY(s >= last);
      last = s;
    }
    const QRectF r = p.app.keycapRect(0);
    // At the start the keycap is smaller: its sides and top show the panel, its bottom centre does not move.
    QImage img = p.image();
    QVERIFY(near(p.at(img, r.topLeft() + QPointF(2, 40)), QColor::fromRgba(green)));
    QVERIFY(near(p.at(img, r.topLeft() + QPointF(32, 2)), QColor::fromRgba(green)));
    QVERIFY(near(p.at(img, r.topLeft() + QPointF(32, 62)), QColor::fromRgba(red)));
    // Frames run while it grows and stop once it stands at full size.
    QVERIFY(p.app.animating());
    QCOMPARE(p.timers.pendingCount(), 1);
    p.timers.advance(120ms);
    QVERIFY(!p.app.animating());
    QCOMPARE(p.timers.pendingCount(), 0);
    img = p.image();
    QVERIFY(near(p.at(img, r.topLeft() + QPointF(2, 40)), QColor::fromRgba(red)));
    QVERIFY(near(p.at(img, r.topLeft() + QPointF(32, 2)), QColor::fromRgba(red)));
  }

  void identity() {
    Panel p;
    p.press(KeyCode::KeyA);
    const KeyCapTheme* a = p.app.keycaps().front().get();
    QVERIFY(a->identity()->startsWith("A2024-05-01T09:30:10"));
    p.settle();
    // Left Shift while A is shown: A keeps its keycap and does not animate again.
    p.press(KeyCode::ShiftLeft);
    QCOMPARE(p.app.keycaps().at(1).get(), a);
    QVERIFY(!a->animation().running(p.timers.now()));
    QVERIFY(p.app.keycaps().at(0)->animation().running(p.timers.now()));
    p.settle();
    // A repeated key-down of the held A: a new press time, a new keycap that animates.
    p.press(KeyCode::KeyA);
    QVERIFY(p.app.keycaps().at(1).get() != a);
    QVERIFY(p.app.keycaps().at(1)->animation().running(p.timers.now()));
    QVERIFY(!p.app.keycaps().at(0)->animation().running(p.timers.now()));
    // A key without a label (side-less Meta, the latest modifier, before A): "Unknown Key" and
    // the time twice.
    p.press(KeyCode::Meta);
    QString time = QString::fromStdString(*p.keySignal.value().timeOf(KeyCode::Meta));
    QCOMPARE(p.shown(), (std::vector<Key>{KeyCode::ShiftLeft, KeyCode::Meta, KeyCode::KeyA}));
    QCOMPARE(*p.app.keycaps().at(1)->identity(), "Unknown Key" + time + time);
    // A character that the table lacks: its label, as for any key.
    const Key zhe = Key::typed(U'ж', KeyCode::Semicolon);
    p.press(zhe);
    time = QString::fromStdString(*p.keySignal.value().timeOf(zhe));
    QCOMPARE(*p.app.keycaps().back()->identity(), "Ж" + time);
    QCOMPARE(p.app.keycaps().back()->logicalKey(), zhe);
  }

  void schemeChangeKeepsKeycaps_data() {
    QTest::addColumn<QString>("name");
    for (const QString& n : templateNames) QTest::newRow(qPrintable(n)) << n;
  }
  // An edited colour (both schemes "custom") reaches keycaps already shown, GrKey's included, and
  // does not animate them again.
  void schemeChangeKeepsKeycaps() {
    QFETCH(QString, name);
    Panel p(name, fullScheme().copyWith({.key = blue}));
    p.press(KeyCode::KeyA);
    p.settle();
    const KeyCapTheme* a = p.app.keycaps().front().get();
    const QPointF top = p.app.keycapRect(0).topLeft() + QPointF(p.app.keycapRect(0).width() / 2, 50);
    QVERIFY(!near(p.at(p.image(), top), QColor::fromRgba(cyan)));
    p.configure(
        [](CacheState& s) { s.keystroke_theme_scheme_name = s.keystroke_theme_scheme_name.copyWith({.key = cyan}); });
    QCOMPARE(p.app.keycaps().front().get(), a);
    QCOMPARE(a->theme().id, std::string("custom"));
    QVERIFY(!a->animation().running(p.timers.now()));
    const QColor now = p.at(p.image(), top);
    // Rounded draws normal key tops at 0.9 over the red shadow.
    const QColor expected = name == "Rounded" ? QColor(26, 230, 230) : QColor::fromRgba(cyan);
    QVERIFY2(near(now, expected), qPrintable(describe(now)));
  }

  void keyTypedAgainInANewLook_data() {
    QTest::addColumn<QString>("otherTemplate");
    QTest::addColumn<KeyThemeScheme>("otherScheme");
    QTest::newRow("another template") << "Laptop" << fullScheme();
    QTest::newRow("another key colour") << "Default" << fullScheme().copyWith({.key = cyan});
  }
  // Keycap images are kept for keys typed again: a key typed again after the look changed shows the
  // new look, not the image kept from the old one.
  void keyTypedAgainInANewLook() {
    QFETCH(QString, otherTemplate);
    QFETCH(KeyThemeScheme, otherScheme);
    const auto keycapImage = [](Panel& p) {
      p.settle();
      return p.image().copy(p.app.keycapRect(0).toAlignedRect().adjusted(-2, -2, 2, 6));
    };
    Panel p("Default", fullScheme());
    p.press(KeyCode::KeyA);
    const QImage before = keycapImage(p);
    p.configure([&](CacheState& s) {
      s.keystroke_theme_name = otherTemplate.toStdString();
      s.keystroke_theme_scheme_name = otherScheme;
    });
    p.press(KeyCode::KeyA);
    QVERIFY(keycapImage(p) != before);
    // And back: the first look again, as it was.
    p.configure([&](CacheState& s) {
      s.keystroke_theme_name = "Default";
      s.keystroke_theme_scheme_name = fullScheme();
    });
    p.press(KeyCode::KeyA);
    QCOMPARE(keycapImage(p), before);
  }

  void repaintsOnlyTheChangedKeycap() {
    Panel p;
    p.app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.app));
    p.press(KeyCode::ControlLeft);
    p.press(KeyCode::KeyA);
    p.settle();
    QCoreApplication::processEvents();

    struct Spy : QObject {
      QRegion painted;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
      }
    } spy;
    p.app.installEventFilter(&spy);
    p.press(KeyCode::KeyB);
    QCoreApplication::processEvents();
    const QRect slot = p.app.keycapRect(1).toAlignedRect();
    QVERIFY(!spy.painted.isEmpty());
    QVERIFY2(slot.adjusted(-3, -3, 3, 7).contains(spy.painted.boundingRect()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(spy.painted.boundingRect().x())
                            .arg(spy.painted.boundingRect().y())
                            .arg(spy.painted.boundingRect().width())
                            .arg(spy.painted.boundingRect().height())));
  }
};

QTEST_MAIN(TestKeycapRender)
#include "test_keycap_render.moc"
