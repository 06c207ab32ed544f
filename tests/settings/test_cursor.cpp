// The Cursor page against a fake store: the switch, the theme tiles (drawn by the overlay's own
// painters, the selected one in the accent colour), a tap writes the theme and re-reads, the
// sliders store unrounded values inside their ranges, the stored colour text is read back as a
// name or as hexadecimal, and everything keeps working with the highlight switched off.

#include "fake_settings_store.h"
#include "page_host.h"
#include "model/cursor_theme.h"
#include "settings/cursor.h"
#include "settings/widgets/compact_slider.h"
#include "settings/widgets/color_picker.h"
#include "settings/widgets/cursor_theme_tile.h"
#include "settings/widgets/decoration_tile.h"
#include "settings/widgets/toggle_switch.h"

#include "settings/widgets/notice_line.h"

#include <QLayout>
#include <QPainter>
#include <QTest>

namespace {

struct CursorFixture : PageHost<CursorPage> {
  Observable<CacheState> cacheState{CacheState()};
  FakeSettingsStore store{cacheState};

  explicit CursorFixture(const ATheme& theme = ATheme::light(), bool highlightAvailable = true) : PageHost(theme) {
    build([&](QWidget* root) { return new CursorPage({store, cacheState, highlightAvailable}, root); });
  }
  ~CursorFixture() { destroyPage(); }
  CursorThemeTile* tile(const QString& theme) const { return page->findChild<CursorThemeTile*>(theme); }
  QStringList selectedTiles() const {
    QStringList names;
    for (auto* t : page->findChildren<CursorThemeTile*>())
      if (t->isSelected()) names << QString::fromStdString(t->themeName());
    return names;
  }
};

QImage renderTile(CursorThemeTile* tile, const ATheme& theme) {
  QImage image(tile->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(theme.tileColor);
  tile->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// What a tile must look like: its background, then the theme's painter on a 45 × 45 canvas,
// scaled by 0.6 about the tile's centre.
QImage expectedTile(const std::string& theme, bool selected, const ATheme& colors) {
  const int side = CursorThemeTile::canvasSide + 2 * CursorThemeTile::margin;
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(colors.tileColor);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(selected ? accentColor : colors.tileColor);
  p.drawRoundedRect(QRectF(0, 0, side, side), 8, 8);
  p.translate(side / 2.0, side / 2.0);
  p.scale(0.6, 0.6);
  p.translate(-22.5, -22.5);
  CursorTheme{theme}.cursorPainter(selected ? QColor(Qt::white) : colors.primaryTextColor)->paint(p, QSizeF(45, 45));
  return image;
}

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

}  // namespace

class TestCursor : public QObject {
  Q_OBJECT

 private slots:
  // Where the pointer cannot be followed (a Wayland session) one line under the heading says so,
  // readable by a screen reader; the controls stay and still write their keys.
  void unavailableHighlightSaysSo() {
    CursorFixture wayland(ATheme::light(), false);
    auto* line = wayland.control<NoticeLine>("highlight_unavailable");
    QVERIFY(line);
    QVERIFY(line->isVisible());
    QCOMPARE(line->accessibleName(), QString::fromUtf8(highlightUnavailableText));
    QVERIFY(line->accessibleName().startsWith("The cursor highlight is not available in this Wayland session"));
    QVERIFY(wayland.control<ToggleSwitch>("show_cursor"));
    CursorFixture x11;
    QVERIFY(!x11.control<NoticeLine>("highlight_unavailable"));
  }

  void tilesFollowTheCatalogue() {
    CursorFixture f;
    const auto tiles = f.page->findChildren<CursorThemeTile*>();
    QCOMPARE(tiles.size(), qsizetype(cursorThemes().size()));
    auto* grid = f.control<CursorThemeGrid>("cursor_theme");
    QVERIFY(grid);
    QCOMPARE(grid->accessibleName(), QString("Select Themes"));
    for (std::size_t i = 0; i < cursorThemes().size(); ++i) {
      QCOMPARE(grid->tiles()[i]->themeName(), cursorThemes()[i].first);
      QCOMPARE(grid->tiles()[i]->accessibleName(), QString::fromStdString(cursorThemes()[i].first));
    }
    QCOMPARE(f.selectedTiles(), QStringList{"Default"});
    QCOMPARE(f.control<ToggleSwitch>("show_cursor")->accessibleName(), QString("Enable cursor Highlight"));
    QCOMPARE(f.control<CompactSlider>("cursor_size")->accessibleName(), QString("Size"));
    QCOMPARE(f.control<CompactSlider>("cursor_opacity")->accessibleName(), QString("Opacity"));
    QVERIFY(f.store.log.empty());
  }

  void tilesAreCentredRowsThatWrap() {
    CursorFixture f;
    const auto& tiles = f.control<CursorThemeGrid>("cursor_theme")->tiles();
    const auto* grid = f.control<CursorThemeGrid>("cursor_theme");
    QMap<int, QList<QRect>> rows;
    for (auto* t : tiles) rows[t->y()] << t->geometry();
    QVERIFY(rows.size() > 1);
    for (const auto& row : rows) {
      for (int i = 1; i < row.size(); ++i) QCOMPARE(row[i].left() - row[i - 1].right() - 1, 12);
      QVERIFY(std::abs(row.front().left() - (grid->width() - 1 - row.back().right())) <= 1);  // centred
    }
    const QList<int> tops = rows.keys();
    for (int i = 1; i < tops.size(); ++i) QCOMPARE(tops[i] - tops[i - 1], 57 + 12);
    QVERIFY(grid->geometry().bottom() >= tiles.back()->geometry().bottom());  // nothing cut off
  }

  // Each tile is the theme's own painter, not a picture of it, in both window themes.
  void tilesAreDrawnByThePainters_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void tilesAreDrawnByThePainters() {
    QFETCH(bool, dark);
    const ATheme& colors = ATheme::forDarkSetting(dark);
    CursorFixture f(colors);
    for (const auto& [name, theme] : cursorThemes()) {
      const bool selected = name == "Default";
      const QImage shown = renderTile(f.tile(QString::fromStdString(name)), colors);
      QCOMPARE(shown, expectedTile(name, selected, colors));
    }
    // The pictures differ between themes, and the selected tile is accent blue with a white shape.
    QVERIFY(renderTile(f.tile("CrossHair"), colors) != renderTile(f.tile("Filled"), colors));
    const QImage selected = renderTile(f.tile("Default"), colors);
    QCOMPARE(selected.pixelColor(4, 28), accentColor);
  }

  void aTapWritesTheThemeAndReReads() {
    CursorFixture f;
    click(f.tile("Squircle Filled rotated"));
    QTRY_COMPARE(f.store.log.size(), std::size_t{2});
    QCOMPARE(f.store.log, (std::vector<std::string>{R"(put cursor_theme "Squircle Filled rotated")", "update"}));
    QCOMPARE(f.selectedTiles(), QStringList{"Squircle Filled rotated"});
    // The selected tile tapped again writes the same name again; the selection stays.
    click(f.tile("Squircle Filled rotated"));
    QTRY_COMPARE(f.store.log.size(), std::size_t{4});
    QCOMPARE(f.store.log[2], f.store.log[0]);
    QCOMPARE(f.selectedTiles(), QStringList{"Squircle Filled rotated"});
    // From the keyboard too.
    f.tile("CrossHair2")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.tile("CrossHair2"), Qt::Key_Space);
    QTRY_VERIFY(f.store.writesOf("cursor_theme").back() == "CrossHair2");
    QCOMPARE(f.selectedTiles(), QStringList{"CrossHair2"});
  }

  void switchWritesAndThePageFollows() {
    CursorFixture f;
    auto* shown = f.control<ToggleSwitch>("show_cursor");
    QVERIFY(shown->isChecked());
    click(shown);
    QTRY_COMPARE(f.store.writesOf("show_cursor"), std::vector<Json>{false});
    QVERIFY(!shown->isChecked());
    // A hot key elsewhere switches it back on: the page follows.
    f.store.values["show_cursor"] = true;
    f.store.update();
    QVERIFY(shown->isChecked());
  }

  // Pressing at either end of a slider stores the end of its range; values between are stored as
  // the slider gives them, unrounded.
  void slidersStoreTheirRange_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("size") << "cursor_size" << 0.5 << 1.5;
    QTest::newRow("opacity") << "cursor_opacity" << 0.0 << 1.0;
  }
  void slidersStoreTheirRange() {
    QFETCH(QString, key);
    QFETCH(double, low);
    QFETCH(double, high);
    CursorFixture f;
    auto* slider = f.control<CompactSlider>(key);
    QVERIFY(slider);
    const std::string k = key.toStdString();
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(0, y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(0, y));
    QTRY_COMPARE(f.store.writesOf(k).size(), std::size_t{1});
    QCOMPARE(f.store.writesOf(k)[0].get<double>(), low);
    QVERIFY(f.store.writesOf(k)[0].is_number_float());

    // A drag writes at every step, each value as it is.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 3, y));
    QMouseEvent move(QEvent::MouseMove, QPointF(slider->width() * 0.61, y), slider->mapToGlobal(QPointF(0, y)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, y));
    QCOMPARE(f.store.writesOf(k).size(), std::size_t{3});
    QCOMPARE(f.store.writesOf(k)[1].get<double>(), slider->valueAt(slider->width() / 3));
    QCOMPARE(f.store.writesOf(k)[2].get<double>(), slider->valueAt(slider->width() * 0.61));

    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, y));
    QCOMPARE(f.store.writesOf(k).back().get<double>(), high);

    // A stored value outside the range is shown at the nearer end.
    f.store.values[k] = high + 1.0;
    f.store.update();
    QCOMPARE(slider->value(), high);
    f.store.values[k] = low - 1.0;
    f.store.update();
    QCOMPARE(slider->value(), low);
  }

  // With the highlight off the page still draws its tiles and every control still writes.
  void everythingWorksWithTheHighlightOff() {
    CursorFixture f;
    const QImage before = renderTile(f.tile("Outline"), ATheme::light());
    f.store.values["show_cursor"] = false;
    f.store.update();
    QCOMPARE(renderTile(f.tile("Outline"), ATheme::light()), before);
    QVERIFY(renderTile(f.tile("Outline"), ATheme::light()) != expectedTile("Filled", false, ATheme::light()));
    click(f.tile("Outline"));
    QTRY_COMPARE(f.store.writesOf("cursor_theme"), std::vector<Json>{"Outline"});
    emit f.control<CompactSlider>("cursor_size")->valueChanged(0.75);
    QTRY_COMPARE(f.store.writesOf("cursor_size"), std::vector<Json>{0.75});
    QVERIFY(!f.cacheState.value().show_cursor);
    QCOMPARE(f.cacheState.value().cursor_theme, std::string("Outline"));
  }

  void storedColourTextIsReadBack_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::newRow("the default") << "1EFF74" << QColor(0x1E, 0xFF, 0x74);
    QTest::newRow("lower-case hexadecimal") << "0a0b0c" << QColor(0x0A, 0x0B, 0x0C);
    QTest::newRow("a colour name") << "red" << QColor(0xFF, 0, 0);
    QTest::newRow("a name with blanks and capitals") << "Light Sky Blue" << QColor(0x87, 0xCE, 0xFA);
    QTest::newRow("a name made of hexadecimal letters") << "beige" << QColor(0xF5, 0xF5, 0xDC);
    QTest::newRow("neither") << "nonsense" << QColor(0x1E, 0xFF, 0x74);
    QTest::newRow("a #-form is not a name") << "#123456" << QColor(0x1E, 0xFF, 0x74);
  }
  void storedColourTextIsReadBack() {
    QFETCH(QString, text);
    QFETCH(QColor, color);
    const QColor read = CursorPage::colorFromText(text.toStdString());
    QCOMPARE(read, color);
    QCOMPARE(read.alpha(), 255);
  }

  // The colour tile shows the stored text as a colour; what the user enters or picks is stored as
  // six digits without alpha, re-read, and shown again, also when the stored text is a name.
  void colourRoundTrip() {
    CursorFixture f;
    auto* tile = f.control<DecorationTile>("cursor_color");
    QVERIFY(tile);
    QCOMPARE(tile->title(), QString());
    QCOMPARE(tile->color(), QColor(0x1E, 0xFF, 0x74));  // the default: green, opaque
    QCOMPARE(tile->field()->text(), QString("1EFF74"));
    QVERIFY(!tile->swatch()->accessibleName().isEmpty());

    // Eight digits carry an alpha: it is not stored, and the tile shows the opaque colour.
    tile->field()->setFocus();
    tile->field()->selectAll();
    QTest::keyClicks(tile->field(), "#80ff0000");
    QTest::keyClick(tile->field(), Qt::Key_Return);
    QTRY_COMPARE(f.store.log.size(), std::size_t{2});
    QCOMPARE(f.store.log, (std::vector<std::string>{R"(put cursor_color "FF0000")", "update"}));
    QCOMPARE(tile->color(), QColor(0xFF, 0, 0));
    QCOMPARE(tile->field()->text(), QString("FF0000"));

    // A name in the store is read back as that colour.
    f.store.values["cursor_color"] = "Light Sky Blue";
    f.store.update();
    QCOMPARE(tile->color(), QColor(0x87, 0xCE, 0xFA));
    QCOMPARE(tile->field()->text(), QString("87CEFA"));

    // The picker reports many colours while dragged: each is written.
    tile->togglePopup();
    QTRY_VERIFY(tile->popup());
    f.store.log.clear();
    tile->popup()->picker()->setHsva(0.5, 1, 1, 0.25);
    tile->popup()->picker()->setHsva(0.5, 1, 0.5, 0.25);
    QTRY_COMPARE(f.store.writesOf("cursor_color").size(), std::size_t{2});
    QCOMPARE(f.store.writesOf("cursor_color"), (std::vector<Json>{"00FFFF", "008080"}));
    QCOMPARE(f.cacheState.value().cursor_color, std::string("008080"));
    QCOMPARE(tile->color(), QColor(0, 0x80, 0x80));
  }

  void pageIsNoTallerThanItsContent() {
    // The theme grid wraps into rows; the page must not ask for the height of a single column,
    // which a scroll area turns into a long empty card under the last row.
    CursorFixture f;
    QLayout* layout = f.page->layout();
    QVERIFY(layout->hasHeightForWidth());
    const int needed = layout->heightForWidth(480);
    QVERIFY2(f.page->minimumSizeHint().height() <= needed,
             qPrintable(QString("%1 > %2").arg(f.page->minimumSizeHint().height()).arg(needed)));
    // The last tile ends above "Highlight Color".
    auto* grid = f.page->findChild<CursorThemeGrid*>();
    QVERIFY(grid);
    QVERIFY(grid->height() >= grid->heightForWidth(grid->width()));
  }
};

QTEST_MAIN(TestCursor)
#include "test_cursor.moc"
