// The colour tile and its picker popup: what the hexadecimal field accepts and when it reports,
// where the popup opens and when it closes, and the picker's continuous reports.

#include "settings/widgets/color_picker.h"
#include "settings/widgets/decoration_tile.h"
#include "themed_host.h"

#include <QLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr QRgb stored = 0xFF1EFF74;

QRgb reported(const QSignalSpy& spy, int i) { return spy.at(i).at(0).value<QColor>().rgba(); }

bool near(QColor a, QColor b, int tolerance = 8) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// A tile with something else to click, so that the field can lose the focus the way a user makes it.
struct TileFixture {
  explicit TileFixture(const ATheme& theme = ATheme::light(), QSize window = {700, 400})
      : host(theme, window) {
    other = host.place(new QLineEdit, {10, 300}, {120, 28});
    other->setObjectName(QStringLiteral("elsewhere"));
    tile = host.place(new DecorationTile(QStringLiteral("Background"), true, QColor::fromRgba(stored)), {20, 20},
                      {400, 32});
  }
  void typeAndSubmit(const QString& text) {
    QTest::mouseClick(tile->field(), Qt::LeftButton);
    QTest::keyClick(tile->field(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(tile->field(), Qt::Key_Backspace);
    QTest::keyClicks(tile->field(), text);
    QTest::keyClick(tile->field(), Qt::Key_Return);
  }
  void clickElsewhere() { QTest::mouseClick(other, Qt::LeftButton); }

  ThemedHost host;
  QLineEdit* other;
  DecorationTile* tile;
};

}  // namespace

class TestDecorationTile : public QObject {
  Q_OBJECT

 private slots:
  void hexParsing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("argb");
    QTest::newRow("three digits are doubled, opaque") << "f0a" << true << 0xFFFF00AAu;
    QTest::newRow("three digits with #") << "#AbC" << true << 0xFFAABBCCu;
    QTest::newRow("six digits, opaque") << "1eff74" << true << 0xFF1EFF74u;
    QTest::newRow("six digits with #") << "#0000FF" << true << 0xFF0000FFu;
    QTest::newRow("eight digits carry alpha first") << "#12345678" << true << 0x12345678u;
    QTest::newRow("eight digits, transparent") << "00FFFFFF" << true << 0x00FFFFFFu;
    QTest::newRow("five digits") << "12345" << false << 0u;
    QTest::newRow("seven digits") << "1234567" << false << 0u;
    QTest::newRow("nine digits") << "123456789" << false << 0u;
    QTest::newRow("one digit") << "f" << false << 0u;
    QTest::newRow("six letters G") << "GGGGGG" << false << 0u;
    QTest::newRow("empty") << "" << false << 0u;
    QTest::newRow("only #") << "#" << false << 0u;
    QTest::newRow("two #") << "##abc" << false << 0u;
    QTest::newRow("# at the end") << "abc#" << false << 0u;
    QTest::newRow("leading blank") << " abcdef" << false << 0u;
    QTest::newRow("trailing line break") << "abcdef\n" << false << 0u;
    QTest::newRow("0x prefix") << "0x123456" << false << 0u;
    QTest::newRow("sign") << "-12345" << false << 0u;
  }
  void hexParsing() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(uint, argb);
    const auto colour = parseHexColor(text);
    QCOMPARE(colour.has_value(), valid);
    if (valid) QCOMPARE(colour->rgba(), argb);
  }

  void hexTextIsSixUpperCaseDigitsWithoutAlpha_data() {
    QTest::addColumn<uint>("argb");
    QTest::addColumn<QString>("text");
    QTest::newRow("alpha dropped") << 0x12345678u << "345678";
    QTest::newRow("zeros kept") << 0xFF0000FFu << "0000FF";
    QTest::newRow("upper case") << 0xFFABCDEFu << "ABCDEF";
    QTest::newRow("transparent black") << 0x00000000u << "000000";
  }
  void hexTextIsSixUpperCaseDigitsWithoutAlpha() {
    QFETCH(uint, argb);
    QFETCH(QString, text);
    QCOMPARE(hexColorText(QColor::fromRgba(argb)), text);
  }

  void submittingTheField_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<uint>("colour");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short form") << "f0a" << 0xFFFF00AAu << "FF00AA";
    QTest::newRow("eight digits: alpha taken, not shown") << "#12345678" << 0x12345678u << "345678";
    QTest::newRow("lower case with #") << "#abcdef" << 0xFFABCDEFu << "ABCDEF";
    QTest::newRow("five digits keep the colour") << "12345" << stored << "1EFF74";
    QTest::newRow("letters G keep the colour") << "GGGGGG" << stored << "1EFF74";
    QTest::newRow("empty keeps the colour") << "" << stored << "1EFF74";
  }
  void submittingTheField() {
    QFETCH(QString, typed);
    QFETCH(uint, colour);
    QFETCH(QString, shown);
    TileFixture f;
    QSignalSpy picked(f.tile, &DecorationTile::colorPicked);
    f.typeAndSubmit(typed);
    // Reported whether or not the colour changed, once per Enter.
    QCOMPARE(picked.count(), 1);
    QCOMPARE(reported(picked, 0), colour);
    QCOMPARE(f.tile->currentColor().rgba(), colour);
    QCOMPARE(f.tile->field()->text(), shown);
    QCOMPARE(f.tile->swatch()->color().rgba(), colour);
    // The stored colour is still what the page gave: only the page changes it.
    QCOMPARE(f.tile->color().rgba(), stored);
  }

  void leavingTheField() {
    {  // cleared and left: the given colour comes back, and is reported
      TileFixture f;
      f.tile->setColor(QColor::fromRgba(0xFF102030));
      QSignalSpy picked(f.tile, &DecorationTile::colorPicked);
      QTest::mouseClick(f.tile->field(), Qt::LeftButton);
      QTest::keyClick(f.tile->field(), Qt::Key_Backspace);  // the click selected everything
      QCOMPARE(f.tile->field()->text(), QString());
      QTest::keyClicks(f.tile->field(), QStringLiteral("   "));
      f.clickElsewhere();
      QCOMPARE(picked.count(), 1);
      QCOMPARE(reported(picked, 0), 0xFF102030u);
      QCOMPARE(f.tile->field()->text(), QStringLiteral("102030"));
    }
    {  // focused and left without typing: the unchanged colour is reported
      TileFixture f;
      QSignalSpy picked(f.tile, &DecorationTile::colorPicked);
      QTest::mouseClick(f.tile->field(), Qt::LeftButton);
      f.clickElsewhere();
      QCOMPARE(picked.count(), 1);
      QCOMPARE(reported(picked, 0), stored);
    }
    {  // typed but not submitted: neither parsed nor rewritten, the current colour is reported
      TileFixture f;
      QSignalSpy picked(f.tile, &DecorationTile::colorPicked);
      QTest::mouseClick(f.tile->field(), Qt::LeftButton);
      QTest::keyClicks(f.tile->field(), QStringLiteral("abc"));
      f.clickElsewhere();
      QCOMPARE(picked.count(), 1);
      QCOMPARE(reported(picked, 0), stored);
      QCOMPARE(f.tile->field()->text(), QStringLiteral("abc"));
    }
    {  // submitted, then left: one report for each
      TileFixture f;
      QSignalSpy picked(f.tile, &DecorationTile::colorPicked);
      f.typeAndSubmit(QStringLiteral("000"));
      f.clickElsewhere();
      QCOMPARE(picked.count(), 2);
      QCOMPARE(reported(picked, 1), 0xFF000000u);
    }
  }

  void windowLosingTheActivationIsNotLeavingTheField() {
    TileFixture f;
    QSignalSpy picked(f.tile, &DecorationTile::colorPicked);
    QTest::mouseClick(f.tile->field(), Qt::LeftButton);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(f.tile->field(), &out);
    QCOMPARE(picked.count(), 0);
  }

  void clickSelectsTheWholeText() {
    TileFixture f;
    QTest::mouseClick(f.tile->field(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(f.tile->field()->selectedText(), QStringLiteral("1EFF74"));
    QTest::keyClick(f.tile->field(), Qt::Key_End);
    QTest::mouseClick(f.tile->field(), Qt::LeftButton, {}, QPoint(40, 10));
    QCOMPARE(f.tile->field()->selectedText(), QStringLiteral("1EFF74"));
  }

  void newColourRewritesTheTextButTheSameOneKeepsTyping() {
    TileFixture f;
    QSignalSpy picked(f.tile, &DecorationTile::colorPicked);
    QTest::mouseClick(f.tile->field(), Qt::LeftButton);
    QTest::keyClicks(f.tile->field(), QStringLiteral("12"));
    f.tile->setColor(QColor::fromRgba(stored));  // a redraw with the same colour
    QCOMPARE(f.tile->field()->text(), QStringLiteral("12"));
    f.tile->setColor(QColor::fromRgba(0x80FF0000));
    QCOMPARE(f.tile->field()->text(), QStringLiteral("FF0000"));
    QCOMPARE(f.tile->currentColor().rgba(), 0x80FF0000u);
    QCOMPARE(f.tile->swatch()->color().rgba(), 0x80FF0000u);
    QCOMPARE(picked.count(), 0);  // the page's colours are not reported back
  }

  void popupPosition_data() {
    QTest::addColumn<QPoint>("swatch");
    QTest::addColumn<QPoint>("popup");
    // Window 700 × 670, swatch 30 × 20.
    QTest::newRow("room everywhere: 35 to the left") << QPoint(300, 100) << QPoint(265, 100);
    QTest::newRow("right edge: one swatch further left") << QPoint(670, 100) << QPoint(605, 100);
    QTest::newRow("just enough room at the right") << QPoint(660, 100) << QPoint(625, 100);
    QTest::newRow("bottom edge: bottom on the window's") << QPoint(300, 600) << QPoint(265, 470);
    QTest::newRow("just fits above the bottom") << QPoint(300, 470) << QPoint(265, 470);
    QTest::newRow("corner") << QPoint(665, 660) << QPoint(600, 470);
  }
  void popupPosition() {
    QFETCH(QPoint, swatch);
    QFETCH(QPoint, popup);
    QCOMPARE(DecorationTile::popupPosition(swatch, QSize(30, 20), QSize(700, 670)), popup);
  }

  void popupOpensAboveTheWindowAndClosesByTapOutsideSwatchOrEscape() {
    TileFixture f(ATheme::light(), {700, 400});
    auto* cover = f.host.place(new QWidget, {0, 0}, {700, 400});  // content that lies above the tile
    cover->raise();
    QTest::mouseClick(f.tile->swatch(), Qt::LeftButton);
    QPointer<ColorPickerPopup> popup = f.tile->popup();
    QVERIFY(popup);
    QCOMPARE(popup->parentWidget(), f.host.root.get());
    const QPoint swatchAt = f.tile->swatch()->mapTo(f.host.root.get(), QPoint());
    QCOMPARE(popup->geometry(), QRect(swatchAt - QPoint(35, 0), QSize(200, 200)));
    QCOMPARE(f.host.root->childAt(popup->geometry().center()), static_cast<QWidget*>(popup->picker()->plane()));
    QVERIFY(popup->picker()->plane()->hasFocus());  // usable from the keyboard at once
    QCOMPARE(popup->picker()->color().rgba(), stored);

    QTest::mouseClick(f.tile->swatch(), Qt::LeftButton);  // the swatch closes it again
    QTRY_VERIFY(!popup);
    QVERIFY(!f.tile->popup());

    QTest::mouseClick(f.tile->swatch(), Qt::LeftButton);
    popup = f.tile->popup();
    QTest::mouseClick(f.other, Qt::LeftButton);  // a tap anywhere else
    QTRY_VERIFY(!popup);
    QVERIFY(f.other->hasFocus());  // and the tap still does what it does there

    QTest::mouseClick(f.tile->swatch(), Qt::LeftButton);
    popup = f.tile->popup();
    QTest::mouseClick(popup->picker()->hueStrip(), Qt::LeftButton);  // taps inside keep it open
    QVERIFY(popup && popup->isVisible());
    QTest::keyClick(popup->picker()->hueStrip(), Qt::Key_Escape);
    QTRY_VERIFY(!popup);
    QVERIFY(f.tile->swatch()->hasFocus());  // the focus goes back where the popup came from
  }

  void popupGoesWithItsTile() {
    TileFixture f;
    QTest::mouseClick(f.tile->swatch(), Qt::LeftButton);
    QPointer<ColorPickerPopup> popup = f.tile->popup();
    QVERIFY(popup);
    delete f.tile;
    QVERIFY(!popup);
  }

  void pickerReportsEveryColourWhileDragging() {
    TileFixture f;
    QSignalSpy picked(f.tile, &DecorationTile::colorPicked);
    QTest::mouseClick(f.tile->swatch(), Qt::LeftButton);
    ColorPicker* picker = f.tile->popup()->picker();
    ColorPlane* plane = picker->plane();
    QTest::mousePress(plane, Qt::LeftButton, {}, QPoint(plane->width() - 1, 0));
    for (int x = plane->width() - 1; x >= 0; x = x > 20 ? x - 20 : x - 1) {
      QMouseEvent move(QEvent::MouseMove, QPointF(x, 0), plane->mapToGlobal(QPointF(x, 0)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(plane, &move);
    }
    QTest::mouseRelease(plane, Qt::LeftButton, {}, QPoint(1, 0));
    QVERIFY2(picked.count() >= 5, qPrintable(QString::number(picked.count())));
    QCOMPARE(reported(picked, picked.count() - 1), picker->color().rgba());
    // Full value along the top; the last one is nearly white.
    QVERIFY(near(picker->color(), Qt::white, 16));
    // The tile shows what the page stores, not what the picker reported.
    QCOMPARE(f.tile->currentColor().rgba(), stored);
    f.tile->setColor(picker->color());
    QCOMPARE(f.tile->field()->text(), hexColorText(picker->color()));
  }

  void pickerPartsTakeTheKeyboard() {
    ThemedHost host;
    auto* picker = host.place(new ColorPicker(QColor::fromRgba(0xFFFF0000)), {10, 10}, {180, 180});
    QSignalSpy changed(picker, &ColorPicker::colorChanged);
    picker->alphaStrip()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(picker->alphaStrip(), Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(qRound(picker->alpha() * 100), 90);
    QTest::keyClick(picker->alphaStrip(), Qt::Key_Home);
    QCOMPARE(qAlpha(changed.last().at(0).value<QColor>().rgba()), 0);

    picker->hueStrip()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(picker->hueStrip(), Qt::Key_End);  // all the way round: red again, no report
    QCOMPARE(changed.count(), 2);
    QTest::keyClick(picker->hueStrip(), Qt::Key_Home);
    for (int i = 0; i < 33; ++i) QTest::keyClick(picker->hueStrip(), Qt::Key_Right);
    QVERIFY(near(picker->color(), QColor(0, 255, 0), 12));  // a third of the way: green

    picker->plane()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 5; ++i) QTest::keyClick(picker->plane(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(qRound(picker->value() * 100), 50);
    QTest::keyClick(picker->plane(), Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(qRound(picker->saturation() * 100), 90);
    // Tab walks through the three parts.
    QWidget* next = picker->plane()->nextInFocusChain();
    QCOMPARE(next, static_cast<QWidget*>(picker->hueStrip()));
  }

  void pickerKeepsTheHueThroughBlack() {
    ThemedHost host;
    auto* picker = host.place(new ColorPicker(QColor::fromRgba(0xFF0000FF)), {10, 10}, {180, 180});
    const qreal blue = picker->hue();
    picker->setHsva(blue, 1.0, 0.0, 1.0);
    QCOMPARE(picker->color().rgba(), 0xFF000000u);
    picker->setColor(picker->color());  // the page gives the stored black back
    QCOMPARE(picker->hue(), blue);
    picker->setHsva(picker->hue(), 1.0, 1.0, 1.0);
    QCOMPARE(picker->color().rgba(), 0xFF0000FFu);
  }

  void tilePaintsSwatchAndFocusBorder_data() {
    QTest::addColumn<QString>("themeName");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
  }
  void tilePaintsSwatchAndFocusBorder() {
    QFETCH(QString, themeName);
    const ATheme& theme = themeName == "dark" ? ATheme::dark() : ATheme::light();
    TileFixture f(theme);
    const QPoint swatch = f.tile->swatch()->geometry().center();
    QCOMPARE(f.tile->swatch()->geometry().left(), DecorationTile::titleWidth + DecorationTile::gap);
    QCOMPARE(f.tile->field()->geometry().left(), f.tile->swatch()->geometry().right() + 1 + DecorationTile::gap);
    QImage image = f.host.render(f.tile);
    QVERIFY(near(image.pixelColor(swatch), QColor::fromRgba(stored), 2));
    const QRect field = f.tile->field()->geometry();
    QVERIFY(!near(image.pixelColor(field.left() + 2, field.center().y()), accentColor, 40));  // no border yet
    QTest::mouseClick(f.tile->field(), Qt::LeftButton);
    image = f.host.render(f.tile);
    QVERIFY(near(image.pixelColor(field.left(), field.center().y()), accentColor, 40));
    image.save(QStringLiteral("decoration_tile_%1.png").arg(themeName));
  }

  void namedForScreenReaders() {
    TileFixture f;
    QCOMPARE(f.tile->swatch()->accessibleName(), QStringLiteral("Background colour"));
    QCOMPARE(f.tile->field()->accessibleName(), QStringLiteral("Background hex code"));
    f.tile->setAccessibleTitle(QStringLiteral("Modifier keys Key"));
    QCOMPARE(f.tile->field()->accessibleName(), QStringLiteral("Modifier keys Key hex code"));
    DecorationTile untitled(QString(), false, Qt::red);
    untitled.resize(300, 32);
    untitled.layout()->activate();
    QVERIFY(!untitled.swatch()->accessibleName().isEmpty());
    QCOMPARE(untitled.swatch()->x(), 0);  // without a title the swatch leads the row
  }
};

QTEST_MAIN(TestDecorationTile)
#include "test_decoration_tile.moc"
