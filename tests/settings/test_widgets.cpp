// The settings window's own controls, each alone: what the user can do to it, what it reports,
// and what it looks like in both colour sets.

#include "settings/widgets/accent_check_box.h"
#include "settings/widgets/compact_slider.h"
#include "settings/widgets/drop_down.h"
#include "settings/widgets/key_chips.h"
#include "settings/widgets/modal_dialog.h"
#include "settings/widgets/segmented_choice.h"
#include "settings/widgets/setting_tile.h"
#include "settings/widgets/sidebar_item.h"
#include "settings/widgets/toggle_switch.h"
#include "themed_host.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

bool near(QColor a, QColor b, int tolerance = 6) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor at(const QImage& image, qreal x, qreal y) { return image.pixelColor(qRound(x), qRound(y)); }

const ATheme& themeNamed(const QString& name) { return name == "dark" ? ATheme::dark() : ATheme::light(); }

// A control that must not receive clicks while a dialog covers the window.
class ClickCounter : public QWidget {
 public:
  using QWidget::QWidget;
  int clicks = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

}  // namespace

class TestWidgets : public QObject {
  Q_OBJECT

 private slots:
  // --- switch -----------------------------------------------------------------------------------

  void switchReportsOnlyTheUsersChanges_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("click") << "click";
    QTest::newRow("space") << "space";
    QTest::newRow("enter") << "enter";
  }
  void switchReportsOnlyTheUsersChanges() {
    QFETCH(QString, how);
    ThemedHost host;
    auto* toggle = host.place(new ToggleSwitch);
    QSignalSpy toggled(toggle, &ToggleSwitch::clicked);
    toggle->setChecked(true);  // showing a stored value is silent
    QCOMPARE(toggled.count(), 0);
    toggle->setFocus();
    auto act = [&] {
      if (how == "click") QTest::mouseClick(toggle, Qt::LeftButton);
      if (how == "space") QTest::keyClick(toggle, Qt::Key_Space);
      if (how == "enter") QTest::keyClick(toggle, Qt::Key_Return);
    };
    act();
    QCOMPARE(toggle->isChecked(), false);
    act();
    QCOMPARE(toggle->isChecked(), true);
    QCOMPARE(toggled.count(), 2);
    QCOMPARE(toggled.at(0).at(0).toBool(), false);
    QCOMPARE(toggled.at(1).at(0).toBool(), true);
  }

  void switchThumbSlidesToItsSide() {
    ThemedHost host;
    auto* toggle = host.place(new ToggleSwitch);
    QCOMPARE(toggle->thumbPosition(), 0.0);
    toggle->setChecked(true);
    QVERIFY(toggle->thumbPosition() < 1.0);  // it slides rather than jumps
    QTRY_COMPARE(toggle->thumbPosition(), 1.0);
    // Off-screen switches take their place at once.
    ToggleSwitch hidden;
    hidden.setChecked(true);
    QCOMPARE(hidden.thumbPosition(), 1.0);
  }

  void switchPaintsTrackAndThumb_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("themeSwitch");  // the Theme tile's black track with a white active colour
    QTest::addColumn<QColor>("track");
    QTest::addColumn<QColor>("thumb");
    QTest::newRow("on, light") << "light" << true << false << accentColor << QColor(Qt::white);
    QTest::newRow("on, dark") << "dark" << true << false << accentColor << QColor(Qt::white);
    QTest::newRow("theme switch off") << "light" << false << true << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("theme switch on") << "dark" << true << true << QColor(Qt::white) << QColor(Qt::black);
  }
  void switchPaintsTrackAndThumb() {
    QFETCH(QString, theme);
    QFETCH(bool, checked);
    QFETCH(bool, themeSwitch);
    QFETCH(QColor, track);
    QFETCH(QColor, thumb);
    ThemedHost host(themeNamed(theme));
    auto* toggle = new ToggleSwitch;
    toggle->setChecked(checked);
    host.place(toggle);
    if (themeSwitch) toggle->setColors(ToggleSwitch::Colors{Qt::white, Qt::black, Qt::black, Qt::white});
    const QImage image = host.render(toggle);
    const qreal cy = toggle->height() / 2.0;
    // The thumb sits at the end of its state; the track shows at the other end.
    const qreal thumbX = checked ? toggle->width() - 12 : 12;
    const qreal trackX = checked ? 8 : toggle->width() - 8;
    QVERIFY2(near(at(image, thumbX, cy), thumb), qPrintable(at(image, thumbX, cy).name()));
    QVERIFY2(near(at(image, trackX, cy), track), qPrintable(at(image, trackX, cy).name()));
  }

  void switchOffIsVisibleOnItsTile_data() {
    QTest::addColumn<QString>("theme");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
  }
  void switchOffIsVisibleOnItsTile() {
    QFETCH(QString, theme);
    ThemedHost host(themeNamed(theme));
    auto* toggle = host.place(new ToggleSwitch);
    const QImage image = host.render(toggle);
    const QColor track = at(image, toggle->width() - 8, toggle->height() / 2.0);
    const QColor tile = themeNamed(theme).tileColor;
    // The off track stands apart from the tile behind it, and the white thumb from the track.
    QVERIFY2(std::abs(qGray(track.rgb()) - qGray(tile.rgb())) >= 40, qPrintable(track.name()));
    QVERIFY(std::abs(qGray(track.rgb()) - 255) >= 40);
  }

  // --- slider -----------------------------------------------------------------------------------

  void sliderFollowsPressDragAndKeys() {
    ThemedHost host;
    auto* slider = host.place(new CompactSlider, {10, 10}, {220, 22});
    slider->setRange(0, 10);
    slider->setSingleStep(0.5);
    slider->setValue(5);
    QSignalSpy changed(slider, &CompactSlider::valueChanged);
    QVERIFY(changed.isEmpty());  // setValue is silent

    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(qRound(slider->positionOf(2)), y));
    QCOMPARE(changed.count(), 1);
    QVERIFY(std::abs(changed.last().at(0).toDouble() - 2) < 0.06);
    // Every step of a drag is reported, not only the end.
    for (double v : {3.0, 4.0, 6.0}) {
      QMouseEvent move(QEvent::MouseMove, QPointF(slider->positionOf(v), y), slider->mapToGlobal(QPointF(0, y)),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(slider, &move);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(qRound(slider->positionOf(6)), y));
    QCOMPARE(changed.count(), 4);
    QVERIFY(std::abs(slider->value() - 6) < 0.06);

    slider->setValue(9.8);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Left);
    QCOMPARE(slider->value(), 9.3);
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Right);  // held inside the range
    QCOMPARE(slider->value(), 10.0);
    QTest::keyClick(slider, Qt::Key_Home);
    QCOMPARE(slider->value(), 0.0);
    QTest::keyClick(slider, Qt::Key_Down);  // nothing below the minimum: no report
    QCOMPARE(changed.last().at(0).toDouble(), 0.0);
    QCOMPARE(changed.count(), 8);
  }

  // --- drop-down ---------------------------------------------------------------------------------

  // The arrows and typing on the closed drop-down only move the entry shown; Enter chooses it
  // (reported also for the entry already shown); leaving without Enter shows the chosen entry
  // again. The wheel is left to the page.
  void dropDownReportsChoicesButNotTheWheel() {
    ThemedHost host;
    auto* box = host.place(new DropDown, {10, 10}, {300, 34});
    auto* other = host.place(new AccentCheckBox, {10, 60});
    box->addItems({"One", "Two", "Three"});
    box->setCurrentIndex(1);
    QSignalSpy chosen(box, &QComboBox::activated);
    box->setFocus();
    QWheelEvent wheel(QPointF(50, 17), box->mapToGlobal(QPointF(50, 17)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    QVERIFY(!wheel.isAccepted());
    QCOMPARE(box->currentIndex(), 1);
    QVERIFY(chosen.isEmpty());
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(box->currentIndex(), 0);
    QTest::keyClicks(box, "th");  // typed: the first entry that starts so
    QCOMPARE(box->currentText(), QString("Three"));
    QVERIFY(chosen.isEmpty());
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.last().at(0).toInt(), 2);
    QTest::keyClick(box, Qt::Key_Return);  // the entry shown, again
    QCOMPARE(chosen.count(), 2);
    QTest::keyClick(box, Qt::Key_Home);
    QCOMPARE(box->currentIndex(), 0);
    other->setFocus(Qt::TabFocusReason);  // left without Enter
    QCOMPARE(box->currentIndex(), 2);
    QCOMPARE(chosen.count(), 2);
  }

  // The open list: a rounded menu in the tile colour with nothing around its corners (no square
  // frame), the entry shown in the accent colour, the one under the keys (or the pointer) shaded,
  // the others plain; in both themes.
  void dropDownListShowsTheEntryShownAndTheOneUnderThePointer_data() {
    QTest::addColumn<QString>("theme");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
  }
  void dropDownListShowsTheEntryShownAndTheOneUnderThePointer() {
    QFETCH(QString, theme);
    const ATheme& t = themeNamed(theme);
    ThemedHost host(t, {400, 400});
    auto* box = host.place(new DropDown, {10, 10}, {300, 34});
    box->addItems({"One", "Two", "Three", "Four"});
    box->setCurrentIndex(1);
    box->setFocus();
    box->showPopup();
    QAbstractItemView* list = box->view();
    QWidget* popup = list->window();
    QTRY_VERIFY(popup->isVisible());
    QTest::keyClick(list, Qt::Key_Down);  // from the entry shown to the next
    QTRY_COMPARE(list->currentIndex().row(), 2);
    const QImage image = popup->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // At the left edge of an entry, inside its rounded highlight and before its text.
    auto entry = [&](int row) {
      const QRect r = list->visualRect(list->model()->index(row, 0));
      const QPoint p = list->viewport()->mapTo(popup, QPoint(r.left() + 8, r.center().y()));
      return image.pixelColor(qRound(p.x() * ratio), qRound(p.y() * ratio));
    };
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1).alpha(), 0);
    QVERIFY2(near(entry(0), t.tileColor, 3), qPrintable(entry(0).name()));
    QVERIFY2(near(entry(1), accentColor, 12), qPrintable(entry(1).name()));
    const QColor shaded = entry(2);
    QVERIFY2(!near(shaded, t.tileColor, 3) && !near(shaded, accentColor, 40), qPrintable(shaded.name()));
    QVERIFY2(near(entry(3), t.tileColor, 3), qPrintable(entry(3).name()));
    box->hidePopup();
  }

  // Its text takes the theme's text colour, and follows a change of theme.
  void dropDownFollowsTheTheme() {
    ThemedHost host;
    auto* box = host.place(new DropDown, {10, 10}, {300, 34});
    box->addItem("WWWWWWWW");
    auto darkest = [&] {
      const QImage image = host.render(box);
      int best = 255 * 3;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() - 40; ++x) {
          const QColor c = image.pixelColor(x, y);
          best = std::min(best, c.red() + c.green() + c.blue());
        }
      return best;
    };
    QVERIFY(darkest() < 100);  // black text on the light tile colour
    host.themeSignal.set(ATheme::dark());
    QTRY_VERIFY(darkest() >= 3 * 0x23 - 6);  // nothing darker than the dark tile colour: the text is light
  }

  void sliderHoldsValuesInsideItsRange() {
    CompactSlider slider;
    slider.setRange(0, 10);
    slider.setValue(14);
    QCOMPARE(slider.value(), 10.0);
    slider.setValue(-1);
    QCOMPARE(slider.value(), 0.0);
    slider.setValue(7);
    slider.setRange(0, 5);
    QCOMPARE(slider.value(), 5.0);
  }

  void sliderPaintsActiveAndInactiveParts_data() {
    QTest::addColumn<QString>("theme");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
  }
  void sliderPaintsActiveAndInactiveParts() {
    QFETCH(QString, theme);
    ThemedHost host(themeNamed(theme));
    auto* slider = host.place(new CompactSlider, {10, 10}, {220, 22});
    slider->setRange(0, 10);
    slider->setValue(5);
    const QImage image = host.render(slider);
    const qreal cy = slider->height() / 2.0;
    const qreal thumb = slider->positionOf(5);
    QVERIFY(near(at(image, thumb - 40, cy), accentColor));
    QVERIFY(near(at(image, thumb + 40, cy), themeNamed(theme).borderColor));
    QVERIFY(near(at(image, thumb, cy), Qt::white));
    // The track is 6 pixels high: nothing of it shows 5 pixels above the centre line, away from the thumb.
    QVERIFY(near(at(image, thumb + 40, cy - 5), themeNamed(theme).tileColor));
  }

  // The value, rounded as the page stores it, stands at the right of the track.
  void sliderShowsItsValueBesideTheTrack() {
    ThemedHost host;
    auto* slider = host.place(new CompactSlider, {10, 10}, {220, 22});
    slider->setRange(0, 10);
    slider->setValueText([](double v) { return QString::number(v, 'f', 1); });
    slider->setValue(5.04);
    QCOMPARE(slider->valueText(), QString("5.0"));
    const int end = qRound(slider->positionOf(10));
    QVERIFY2(end < slider->width() - 30, "no room kept for the value");
    // A press at the track's right end is the maximum, not somewhere short of it.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(end, 11));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(end, 11));
    QCOMPARE(slider->value(), 10.0);
    const QRect box(end + 8, 0, slider->width() - end - 8, slider->height());
    const QImage ten = host.render(slider).copy(box);
    slider->setValue(2.5);
    const QImage twoAndAHalf = host.render(slider).copy(box);
    int inked = 0;
    for (int y = 0; y < twoAndAHalf.height(); ++y)
      for (int x = 0; x < twoAndAHalf.width(); ++x)
        inked += !near(twoAndAHalf.pixelColor(x, y), ATheme::light().tileColor, 30);
    QVERIFY2(inked > 10, "no value painted");
    QVERIFY(ten != twoAndAHalf);
  }

  // --- check box --------------------------------------------------------------------------------

  void checkBoxTogglesAndPaintsInTheAccent() {
    ThemedHost host(ATheme::dark());
    auto* box = host.place(new AccentCheckBox);
    QSignalSpy toggled(box, &AccentCheckBox::clicked);
    box->setChecked(true);
    QCOMPARE(toggled.count(), 0);
    QImage image = host.render(box);
    QVERIFY(near(at(image, 6, 6), accentColor));
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.last().at(0).toBool(), false);
    image = host.render(box);
    QVERIFY(near(at(image, 11, 11), ATheme::dark().tileColor));  // an empty box
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(box->isChecked(), true);
    QCOMPARE(toggled.count(), 2);
  }

  // --- segmented choice -------------------------------------------------------------------------

  // Showing a stored value is silent; the user's choices, by mouse or keyboard, are reported; the
  // chosen option is the accent pill with white text, the other lies on the track.
  void segmentedChoiceReportsTheUsersChoices() {
    ThemedHost host(ATheme::dark());
    auto* choice = host.place(new SegmentedChoice({"One", "Two"}));
    QSignalSpy chosen(choice, &SegmentedChoice::chosen);
    choice->setCurrentIndex(1);
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(choice->currentIndex(), 1);
    QCOMPARE(choice->options()[0]->accessibleName(), QString("One"));
    QImage image = host.render(choice);
    const QAbstractButton* two = choice->options()[1];
    const QPoint inTwo = two->geometry().topLeft() + QPoint(6, two->height() / 2);
    QVERIFY2(near(at(image, inTwo.x(), inTwo.y()), accentColor), qPrintable(at(image, inTwo.x(), inTwo.y()).name()));
    const QAbstractButton* one = choice->options()[0];
    const QPoint inOne = one->geometry().topLeft() + QPoint(6, one->height() / 2);
    QVERIFY(near(at(image, inOne.x(), inOne.y()), ATheme::dark().surfaceColor));

    QTest::mouseClick(choice->options()[0], Qt::LeftButton);
    QCOMPARE(choice->currentIndex(), 0);
    QTest::mouseClick(choice->options()[0], Qt::LeftButton);  // chosen again: still chosen
    QCOMPARE(choice->currentIndex(), 0);
    choice->options()[1]->setFocus();
    QTest::keyClick(choice->options()[1], Qt::Key_Space);
    QCOMPARE(choice->currentIndex(), 1);
    QCOMPARE(chosen.count(), 3);
    QCOMPARE(chosen.last().at(0).toInt(), 1);
  }

  // --- key chips --------------------------------------------------------------------------------

  void keyChipsShowEveryKeyInOrder_data() {
    QTest::addColumn<QString>("theme");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
  }
  void keyChipsShowEveryKeyInOrder() {
    QFETCH(QString, theme);
    ThemedHost host(themeNamed(theme));
    auto* chips = host.place(new KeyChips({"Ctrl", "Alt", "SHIFT", "K"}));
    QCOMPARE(chips->text(), QString("Ctrl + Alt + SHIFT + K"));
    QCOMPARE(chips->accessibleName(), QString("Ctrl + Alt + SHIFT + K"));
    const QList<QRectF> rects = chips->chipRects();
    QCOMPARE(rects.size(), 4);
    for (qsizetype i = 1; i < rects.size(); ++i) QVERIFY(rects[i].left() > rects[i - 1].right() + 8);  // room for " + "
    QVERIFY(rects.last().right() <= chips->width());
    QVERIFY(rects[2].width() > rects[3].width());  // "SHIFT" is wider than "K"
    const QImage image = host.render(chips);
    QVERIFY(near(at(image, rects[0].left() + 3, rects[0].center().y()), themeNamed(theme).borderColor));
  }

  // --- tile ---------------------------------------------------------------------------------------

  void tileNamesItsControlAfterItsTitle() {
    ThemedHost host;
    auto* tile = new SettingTile("keyboard", "Keystroke", "Highlight the keystrokes");
    auto* toggle = new ToggleSwitch;
    tile->setTrailing(toggle);
    auto* row = new TileRow("Enable shortcut");
    auto* box = new AccentCheckBox;
    row->setLeading(box);
    row->addTrailing(new KeyChips({"Ctrl", "Alt", "SHIFT", "K"}));
    tile->addRow(row);
    host.place(tile, {0, 0}, {380, tile->sizeHint().height()});
    QCOMPARE(toggle->accessibleName(), QString("Keystroke"));
    QCOMPARE(toggle->accessibleDescription(), QString("Highlight the keystrokes"));
    QCOMPARE(box->accessibleName(), QString("Enable shortcut"));
    QCOMPARE(tile->focusPolicy(), Qt::NoFocus);  // a plain tile is not a stop of its own
    // The second row sits below the first, inside the tile.
    QVERIFY(row->geometry().top() > toggle->geometry().bottom());
    QVERIFY(tile->rect().contains(row->geometry()));
    // The switch sits at the right edge, the row's check box lines up with the title.
    QVERIFY(toggle->geometry().right() >= tile->width() - 20);
    const auto labels = tile->findChildren<QLabel*>();
    const auto title = std::find_if(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "Keystroke"; });
    QVERIFY(title != labels.end());
    QVERIFY(std::abs(box->mapTo(tile, QPoint()).x() + 3 - (*title)->mapTo(tile, QPoint()).x()) <= 4);
  }

  // Rows sit below a divider unless added without one: the Position card has one under its
  // title and none between "X Align" and "Y Align".
  void tileDrawsDividersOnlyAboveDividedRows() {
    ThemedHost host;
    auto* tile = new SettingTile("open_with", "Position ");
    auto* first = new TileRow("X Align");
    auto* second = new TileRow("Y Align");
    tile->addRow(first);
    tile->addRow(second, true, false);
    host.place(tile, {0, 0}, {380, tile->sizeHint().height()});
    const QImage image = host.render(tile);
    const QColor card = ATheme::light().tileColor;
    // Between the title and the first row, and between the two rows, across the middle of the card.
    auto lineBetween = [&](int above, int below) {
      for (int y = above; y < below; ++y)
        if (!near(at(image, tile->width() / 2, y), card, 1)) return true;
      return false;
    };
    QVERIFY(lineBetween(first->geometry().top() - 12, first->geometry().top()));
    QVERIFY(!lineBetween(first->geometry().bottom() + 1, second->geometry().top()));
  }

  void actionTileIsAButton() {
    ThemedHost host;
    auto* tile = new SettingTile("restart_alt", "Restore Defaults", "Restore the settings to their default values.");
    tile->setAction(true);
    host.place(tile, {0, 0}, {380, tile->sizeHint().height()});
    QSignalSpy clicked(tile, &SettingTile::clicked);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(100, tile->height() / 2));
    tile->setFocus();
    QTest::keyClick(tile, Qt::Key_Space);
    QTest::keyClick(tile, Qt::Key_Return);
    QCOMPARE(clicked.count(), 3);
    QCOMPARE(tile->accessibleName(), QString("Restore Defaults"));
    QVERIFY(tile->focusPolicy() & Qt::TabFocus);
  }

  void tilePaintsItsCard_data() {
    QTest::addColumn<QString>("theme");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
  }
  void tilePaintsItsCard() {
    QFETCH(QString, theme);
    const ATheme& t = themeNamed(theme);
    ThemedHost host(t);
    auto* tile = host.place(new SettingTile("mouse", "Cursor", "Highlight the cursor"), {0, 0}, {300, 70});
    QImage image(tile->size(), QImage::Format_ARGB32);
    image.fill(t.surfaceColor);  // tiles sit on the page card
    tile->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QVERIFY(near(at(image, 150, 35), t.tileColor, 2));
    QVERIFY(near(at(image, 0, 0), t.surfaceColor, 2));  // rounded corners show the card
    // The title is drawn in the primary text colour: some pixel of its row is close to it.
    bool titleInk = false;
    for (int x = 40; x < 140 && !titleInk; ++x)
      for (int y = 10; y < 35 && !titleInk; ++y) titleInk = near(image.pixelColor(x, y), t.primaryTextColor, 40);
    QVERIFY(titleInk);
  }

  // --- sidebar entry ----------------------------------------------------------------------------

  void sidebarItemStates_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QColor>("background");
    QTest::newRow("selected") << "light" << true << false << accentColor;
    QTest::newRow("selected and hovered") << "dark" << true << true << accentColor;
    QTest::newRow("hovered, light") << "light" << false << true << ATheme::light().tileColor;
    QTest::newRow("hovered, dark") << "dark" << false << true << ATheme::dark().tileColor;
    QTest::newRow("plain") << "dark" << false << false << ATheme::dark().surfaceColor;
  }
  void sidebarItemStates() {
    QFETCH(QString, theme);
    QFETCH(bool, selected);
    QFETCH(bool, hovered);
    QFETCH(QColor, background);
    ThemedHost host(themeNamed(theme));
    auto* item = host.place(new SidebarItem("keyboard", "Keystroke"), {10, 10}, {176, 40});
    item->setSelected(selected);
    if (hovered) {
      QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
      QApplication::sendEvent(item, &enter);
    }
    QCOMPARE(item->isHovered(), hovered);
    QImage image(item->size(), QImage::Format_ARGB32);
    image.fill(themeNamed(theme).surfaceColor);  // the sidebar behind the entry
    item->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QVERIFY2(near(at(image, item->width() - 6, 20), background, 2), qPrintable(at(image, item->width() - 6, 20).name()));
    QCOMPARE(item->cursor().shape(), Qt::PointingHandCursor);
  }

  void sidebarItemActivates() {
    ThemedHost host;
    auto* item = host.place(new SidebarItem("logout", "Exit", SidebarItem::Kind::action), {10, 10}, {176, 40});
    QSignalSpy activated(item, &SidebarItem::clicked);
    QTest::mouseClick(item, Qt::LeftButton);
    item->setFocus();
    QTest::keyClick(item, Qt::Key_Space);
    QCOMPARE(activated.count(), 2);
    QVERIFY(!item->isSelected());  // selecting is the page host's call
  }

  // --- dialog -----------------------------------------------------------------------------------

  void dialogIsModalAndClosesOnEscape() {
    ThemedHost host(ATheme::light(), {700, 500});
    auto* behind = host.place(new ClickCounter, {0, 0}, {700, 500});
    auto* dialog = new ModalDialog(host.root.get());
    dialog->setTitle("Exit Tappora");
    dialog->setText("Are you sure you want to exit the app?");
    auto* cancel = dialog->addButton("Cancel", false);
    auto* exit = dialog->addButton("Exit", true);
    QSignalSpy closed(dialog, &ModalDialog::closed);
    QPointer<ModalDialog> alive(dialog);
    dialog->open();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->geometry(), host.root->rect());
    QCOMPARE(QApplication::focusWidget(), cancel);
    // The card is centred and the buttons sit side by side in the order added.
    QVERIFY(std::abs(dialog->card()->geometry().center().x() - 350) <= 1);
    QVERIFY(cancel->geometry().right() < exit->geometry().left());
    // Clicks outside the card do not reach the window.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(behind->clicks, 0);
    QVERIFY(dialog->isVisible());
    // Tab stays inside the dialog, both ways round.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), exit);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), cancel);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), exit);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!dialog->isVisible());
    QTRY_VERIFY(!alive);  // gone once closed
  }

  void dialogButtonsAndBackdropDismissal() {
    ThemedHost host(ATheme::dark(), {700, 500});
    host.root->show();
    auto* dialog = new ModalDialog(host.root.get());
    dialog->setTitle("Restore Defaults");
    auto* yes = dialog->addButton("Yes", true);
    QSignalSpy pressed(yes, &DialogButton::clicked);
    QSignalSpy closed(dialog, &ModalDialog::closed);
    dialog->open();
    QTest::mouseClick(yes, Qt::LeftButton);
    QTest::keyClick(yes, Qt::Key_Return);
    QCOMPARE(pressed.count(), 2);
    QCOMPARE(closed.count(), 0);  // a button does only what its owner connects
    QVERIFY(yes->isOutlined());
    dialog->setDismissOnBackdropClick(true);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->card()->geometry().center());  // on the card: stays
    QCOMPARE(closed.count(), 0);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(closed.count(), 1);
  }

  void dialogBackdropIsABlurredImageOfTheWindow() {
    ThemedHost host(ATheme::light(), {200, 120});
    // A sharp edge: black on the left half, white on the right.
    auto* left = host.place(new QWidget, {0, 0}, {100, 120});
    left->setAutoFillBackground(true);
    QPalette black;
    black.setColor(QPalette::Window, Qt::black);
    left->setPalette(black);
    auto* dialog = new ModalDialog(host.root.get());
    dialog->setTitle("x");
    dialog->open();
    const QImage& backdrop = dialog->backdrop();
    QCOMPARE(backdrop.size(), host.root->size() * backdrop.devicePixelRatio());
    // Right at the edge the blur mixes both sides; three pixels away each side keeps its own.
    const int y = 5;
    const int edgeLeft = qGray(backdrop.pixel(99, y)), edgeRight = qGray(backdrop.pixel(100, y));
    QVERIFY2(edgeLeft > 10 && edgeRight < 200, qPrintable(QString("%1 %2").arg(edgeLeft).arg(edgeRight)));
    QVERIFY(qGray(backdrop.pixel(90, y)) < 5);
    QVERIFY(qGray(backdrop.pixel(110, y)) > qGray(backdrop.pixel(100, y)));
    dialog->close();
  }

  void blurKeepsTransparentCornersTransparent() {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 10; y < 40; ++y)
      for (int x = 10; x < 40; ++x) image.setPixel(x, y, qRgba(255, 255, 255, 255));
    const QImage out = ModalDialog::blur(image, 1.0);
    QCOMPARE(qAlpha(out.pixel(2, 2)), 0);
    QCOMPARE(qAlpha(out.pixel(30, 30)), 255);
    QVERIFY(qAlpha(out.pixel(9, 20)) > 0 && qAlpha(out.pixel(9, 20)) < 255);
  }
};

QTEST_MAIN(TestWidgets)
#include "test_widgets.moc"
