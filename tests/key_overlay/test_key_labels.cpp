// Key labels, face classes, widths and the faces' glyphs and layout.

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include "fonts/app_fonts.h"
#include "key_overlay/themes/keys_info_export.h"

Q_DECLARE_METATYPE(Key)
Q_DECLARE_METATYPE(FaceClass)

namespace {

// The horizontal extent of the opaque pixels between rows y0 and y1 of an image.
std::pair<int, int> inkColumns(const QImage& img, int y0, int y1) {
  int left = img.width(), right = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) > 100) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return {left, right};
}

QImage paintFace(const KeyFace& face, qreal width) {
  QImage img(int(width), 64, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  face.paint(p, QRectF(0, 0, width, 64));
  return img;
}

}  // namespace

class TestKeyLabels : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    app_fonts::setAppDir(QStringLiteral(TAPPORA_TEST_APP_DIR));
    app_fonts::ensureLoaded();
  }

  void table_data() {
    QTest::addColumn<Key>("key");
    QTest::addColumn<FaceClass>("faceClass");
    QTest::addColumn<QString>("label");
    QTest::addColumn<qreal>("width");
    using K = KeyCode;
    using F = FaceClass;
    QTest::newRow("side-less Meta: other, no label") << Key(K::Meta) << F::other << "Unknown Key" << 120.0;
    QTest::newRow("side-less Control: modifier, no label") << Key(K::Control) << F::modifier << "Unknown Key" << 70.0;
    QTest::newRow("Backslash: other") << Key(K::Backslash) << F::other << "\\" << 120.0;
    QTest::newRow("Comma: character") << Key(K::Comma) << F::character << "," << 64.0;
    QTest::newRow("Backquote: character") << Key(K::Backquote) << F::character << "`" << 64.0;
    QTest::newRow("Digit 0") << Key(K::Digit0) << F::character << "0" << 64.0;
    QTest::newRow("Media Play Pause: other") << Key(K::MediaPlayPause) << F::other << "Media Play Pause" << 120.0;
    QTest::newRow("Media Play: extra") << Key(K::MediaPlay) << F::extra << "Media Play" << 90.0;
    QTest::newRow("F12: character") << Key(K::F12) << F::character << "F12" << 64.0;
    QTest::newRow("F13: other") << Key(K::F13) << F::other << "F13" << 120.0;
    QTest::newRow("Fn: character") << Key(K::Fn) << F::character << "Fn" << 64.0;
    QTest::newRow("Left Shift") << Key(K::ShiftLeft) << F::modifier << "Shift" << 136.0;
    QTest::newRow("Right Shift") << Key(K::ShiftRight) << F::modifier << "Shift Right" << 136.0;
    QTest::newRow("Left Control") << Key(K::ControlLeft) << F::modifier << "Control Left" << 70.0;
    QTest::newRow("Right Meta") << Key(K::MetaRight) << F::modifier << "Meta Right" << 100.0;
    QTest::newRow("Left Alt") << Key(K::AltLeft) << F::modifier << "Alt Left" << 90.0;
    QTest::newRow("Arrow Up") << Key(K::ArrowUp) << F::arrow << "Arrow Up" << 90.0;
    QTest::newRow("Space") << Key(K::Space) << F::other << "Space" << 140.0;
    QTest::newRow("Escape") << Key(K::Escape) << F::other << "Escape" << 100.0;
    QTest::newRow("Caps Lock") << Key(K::CapsLock) << F::other << "Caps Lock" << 128.0;
    QTest::newRow("Enter") << Key(K::Enter) << F::other << "Enter" << 128.0;
    QTest::newRow("Tab") << Key(K::Tab) << F::other << "Tab" << 80.0;
    QTest::newRow("Numpad 5: other") << Key(K::Numpad5) << F::other << "Numpad 5" << 120.0;
    QTest::newRow("Numpad Add") << Key(K::NumpadAdd) << F::other << "Add" << 120.0;
    QTest::newRow("Numpad Enter: Enter") << Key(K::NumpadEnter) << F::other << "Enter" << 120.0;
    QTest::newRow("left button") << Key(K::MouseLeft) << F::other << "Left click" << 120.0;
    QTest::newRow("middle button") << Key(K::MouseMiddle) << F::other << "Middle click" << 120.0;
    // Characters that the table lacks are character keys showing what the keyboard prints,
    // letters in capitals (one character stays one: ß has no capital on a keyboard).
    QTest::newRow("Cyrillic zhe") << Key::typed(U'ж', K::Semicolon) << F::character << "Ж" << 64.0;
    QTest::newRow("o umlaut") << Key::typed(U'ö', K::Semicolon) << F::character << "Ö" << 64.0;
    QTest::newRow("sharp s") << Key::typed(U'ß', K::Minus) << F::character << "ß" << 64.0;
    QTest::newRow("e acute on a digit key") << Key::typed(U'é', K::Digit2) << F::character << "É" << 64.0;
    QTest::newRow("number sign") << Key::typed(U'#', K::Backslash) << F::character << "#" << 64.0;
    QTest::newRow("superscript two") << Key::typed(U'²', K::Backquote) << F::character << "²" << 64.0;
    QTest::newRow("dead acute") << Key::typed(U'´', K::Equal) << F::character << "´" << 64.0;
    QTest::newRow("dead diaeresis") << Key::typed(U'¨', K::BracketRight) << F::character << "¨" << 64.0;
  }

  void table() {
    QFETCH(Key, key);
    QFETCH(FaceClass, faceClass);
    QFETCH(QString, label);
    QFETCH(qreal, width);
    QCOMPARE(faceClassOf(key), faceClass);
    QCOMPARE(keyChar(key), label);
    QCOMPARE(keyWidth(key), width);
  }

  void classSizes() {
    int labelled = 0;
    for (int i = 0; i < keyCodeCount; ++i) labelled += keyLabel(static_cast<KeyCode>(i)) ? 1 : 0;
    // The 168 of the label table, Numpad Enter, and the three mouse buttons that the band can show.
    QCOMPARE(labelled, 172);
    QCOMPARE(characterKeys().size(), std::size_t(59));
    QCOMPARE(modifierFaceKeys().size(), std::size_t(11));
    QCOMPARE(arrowKeys().size(), std::size_t(4));
    QCOMPARE(extraKeyList().size(), std::size_t(10));
    // Every extra key has a glyph of its own; anything else gets "help".
    for (KeyCode k : extraKeyList()) QVERIFY(ExtraKeys::getIconFromKey(k) != "help");
    QCOMPARE(ExtraKeys::getIconFromKey(KeyCode::MediaStop), std::string_view("help"));
  }

  void materialGlyphsByName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("codePoint");
    const std::pair<const char*, uint> glyphs[] = {{"keyboard_arrow_up", 0xE316}, {"arrow_left", 0xE5DE},
                                                   {"arrow_right", 0xE5DF},       {"arrow_drop_up", 0xE5C7},
                                                   {"arrow_drop_down", 0xE5C5},   {"brightness_low", 0xE1AD},
                                                   {"brightness_high", 0xE1AC},   {"fast_rewind", 0xE020},
                                                   {"fast_forward", 0xE01F},      {"skip_next", 0xE044},
                                                   {"skip_previous", 0xE045},     {"play_arrow", 0xE037},
                                                   {"volume_up", 0xE050},         {"volume_down", 0xE04D},
                                                   {"volume_mute", 0xE04E},       {"help", 0xE887}};
    for (const auto& [name, cp] : glyphs) QTest::newRow(name) << QString::fromLatin1(name) << cp;
  }

  void materialGlyphsByName() {
    QFETCH(QString, name);
    QFETCH(uint, codePoint);
    QCOMPARE(uint(app_fonts::materialCodePoint(name.toStdString())), codePoint);
    // The glyph exists in the font that draws it.
    const auto glyph = app_fonts::materialGlyph(name.toStdString());
    QVERIFY(QFontMetricsF(app_fonts::material(24)).inFontUcs4(codePoint));
    QVERIFY(glyph.valid());
  }

  void shiftGlyphFromTheAssetTree() {
    const QString font = QStringLiteral(TAPPORA_TEST_APP_DIR) + "/assets/fonts/FluentSystemIcons-Regular.ttf";
    const auto& glyph = app_fonts::shiftGlyph();
    if (QFile::exists(font)) {
      QCOMPARE(glyph.family, QStringLiteral("FluentSystemIcons-Regular"));
      QCOMPARE(glyph.text, QString(QChar(0xE750)));
    } else {
      QCOMPARE(glyph.text, QString(QChar(0xE318)));  // Material keyboard_capslock
    }
    QFont f(glyph.family);
    f.setPixelSize(16);
    QVERIFY(QFontMetricsF(f).inFontUcs4(glyph.text.at(0).unicode()));
  }

  void modifierFacesMirror_data() {
    QTest::addColumn<KeyCode>("key");
    QTest::addColumn<bool>("leftHanded");
    QTest::addColumn<bool>("hasGlyph");
    QTest::newRow("Left Control") << KeyCode::ControlLeft << true << true;
    QTest::newRow("Right Control") << KeyCode::ControlRight << false << true;
    QTest::newRow("Control (side-less, right-handed)") << KeyCode::Control << false << true;
    QTest::newRow("Left Meta") << KeyCode::MetaLeft << true << true;
    QTest::newRow("Right Meta") << KeyCode::MetaRight << false << true;
    QTest::newRow("Left Shift") << KeyCode::ShiftLeft << true << true;
    QTest::newRow("Right Shift") << KeyCode::ShiftRight << false << true;
    QTest::newRow("Left Alt: invisible glyph") << KeyCode::AltLeft << true << false;
    QTest::newRow("Right Alt: invisible glyph") << KeyCode::AltRight << false << false;
  }

  void modifierFacesMirror() {
    QFETCH(KeyCode, key);
    QFETCH(bool, leftHanded);
    QFETCH(bool, hasGlyph);
    const qreal w = getWidthOfModiferKey(key);
    const QImage img = paintFace(*getKeyName(key, Qt::black), w);
    const auto [glyphLeft, glyphRight] = inkColumns(img, 8, 26);
    const auto [textLeft, textRight] = inkColumns(img, 28, 50);
    QVERIFY(textRight >= 0);
    if (leftHanded) {
      QVERIFY2(textLeft <= 17, qPrintable(QString::number(textLeft)));  // at the left edge, after its inset
      if (hasGlyph) QVERIFY(glyphLeft > w / 2);
    } else {
      QVERIFY2(textRight >= w - 18, qPrintable(QString::number(textRight)));
      if (hasGlyph) QVERIFY(glyphRight < w / 2);
    }
    if (!hasGlyph) QCOMPARE(glyphRight, -1);
  }

  void otherFaceSitsLowerLeft() {
    const QImage img = paintFace(OtherKey(QStringLiteral("Space"), Qt::black), 140);
    QCOMPARE(inkColumns(img, 0, 27).second, -1);  // nothing in the glyph row
    const auto [left, right] = inkColumns(img, 28, 50);
    QVERIFY(left >= 16 && left <= 18);
    QVERIFY(right < 70);
  }

  void windowsLogoPanes() {
    QImage img(40, 40, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    WindowsLogoPainter(Qt::red).paint(p, QRectF(0, 0, 20, 20));
    p.end();
    // Four panes, with gaps between them, the right and bottom ones reaching past the 20 × 20 box.
    QCOMPARE(img.pixelColor(9, 9), QColor(Qt::red));    // top left pane
    QCOMPARE(img.pixelColor(22, 9), QColor(Qt::red));   // top right, outside the box
    QCOMPARE(img.pixelColor(9, 22), QColor(Qt::red));   // bottom left, outside the box
    QCOMPARE(img.pixelColor(22, 22), QColor(Qt::red));  // bottom right
    QCOMPARE(qAlpha(img.pixel(14, 9)), 0);              // the vertical gap at 0.68-0.74
    QCOMPARE(qAlpha(img.pixel(9, 14)), 0);              // the horizontal gap
    QCOMPARE(qAlpha(img.pixel(2, 2)), 0);               // the 0.2 margin
    QCOMPARE(qAlpha(img.pixel(25, 25)), 0);             // beyond 1.21
  }
};

QTEST_MAIN(TestKeyLabels)
#include "test_key_labels.moc"
