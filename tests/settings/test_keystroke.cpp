// The Keystroke page against a fake store, fake displays and a fake clock: the display preview and
// its geometry, the display choice, the alignment sliders, the template and scheme tiles with the
// order of their writes, the colour tiles of "Advanced", and the display list's refreshing.

#include "fake_display_service.h"
#include "fake_settings_store.h"
#include "fake_timer_source.h"
#include "model/keystroke_theme.h"
#include "settings/keystroke.h"
#include "settings/widgets/color_picker.h"
#include "settings/widgets/compact_slider.h"
#include "settings/widgets/decoration_tile.h"
#include "settings/widgets/horizontal_list.h"
#include "settings/widgets/keycap_preview.h"
#include "settings/widgets/segmented_choice.h"
#include "settings/widgets/theme_tiles.h"
#include "settings/widgets/toggle_switch.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

namespace {

DisplayRecord display(QSizeF size, QPointF at = {}, std::optional<double> scale = std::nullopt) {
  DisplayRecord d;
  d.id = QStringLiteral("d%1x%2").arg(at.x()).arg(at.y());
  d.size = size;
  d.visiblePosition = at;
  d.scaleFactor = scale;
  return d;
}

const std::vector<DisplayRecord> twoDisplays = {display({1920, 1080}), display({1280, 720}, {1920, 0})};

struct PageFixture {
  Observable<CacheState> cacheState{CacheState()};
  FakeSettingsStore store{cacheState};
  FakeDisplayService displays;
  FakeTimerSource timers;
  Observable<ATheme> themeSignal;
  QWidget root;
  KeystrokePage* page = nullptr;

  explicit PageFixture(std::vector<DisplayRecord> list = twoDisplays, const ATheme& theme = ATheme::light())
      : themeSignal(theme) {
    displays.displays = std::move(list);
    root.resize(484, 1500);
    (new AThemeProvider(&root, themeSignal))->setAnimated(false);
  }
  KeystrokePage* open() {
    page = new KeystrokePage({store, cacheState, displays, timers, QStringLiteral(TAPPORA_TEST_APP_DIR)}, &root);
    page->setGeometry(root.rect());
    root.show();
    root.activateWindow();
    if (!QTest::qWaitForWindowActive(&root)) qWarning("the page did not become active");
    return page;
  }
  template <typename T>
  T* control(const QString& name) const {
    return page->findChild<T*>(name);
  }
  TemplateTile* templateTile(const QString& name) const { return control<TemplateTile>("template " + name); }
  SchemeSwatch* swatch(const QString& id) const { return control<SchemeSwatch>("scheme " + id); }
  DecorationTile* colourTile(const QString& name) const { return control<DecorationTile>(name); }
  std::vector<std::string> writes() const {
    std::vector<std::string> out;
    for (const auto& line : store.log)
      if (line.rfind("put ", 0) == 0) out.push_back(line.substr(4, line.find(' ', 4) - 4));
    return out;
  }
  void putScheme(const KeyThemeScheme& scheme, const std::string& templateName) {
    store.values["keystroke_theme_name"] = templateName;
    store.values["keystroke_theme_scheme_name"] = scheme.toJson();
    store.update();
  }
  int selectedSwatches() const {
    int n = 0;
    for (auto* s : page->findChildren<SchemeSwatch*>()) n += s->isSelected();
    return n;
  }
};

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

const KeyThemeScheme& sharedScheme(const std::string& id) {
  for (const auto& s : defaultSchemes())
    if (s.id == id) return s;
  throw std::runtime_error("no scheme " + id);
}

}  // namespace

class TestKeystroke : public QObject {
  Q_OBJECT

 private slots:
  // --- display preview ----------------------------------------------------------------------

  void previewGeometry_data() {
    QTest::addColumn<std::vector<DisplayRecord>>("displays");
    QTest::addColumn<std::vector<QRectF>>("expected");  // in an area of 400 × 200
    QTest::newRow("one display fills the height, centred")
        << std::vector<DisplayRecord>{display({1920, 1080})}
        << std::vector<QRectF>{QRectF(200 - 177.7777777, 0, 355.5555555, 200)};
    QTest::newRow("bounds always hold the origin")
        << std::vector<DisplayRecord>{display({1000, 1000}, {1000, 0})}
        << std::vector<QRectF>{QRectF(200, 0, 200, 200)};
    QTest::newRow("second display at the left, negative position")
        << std::vector<DisplayRecord>{display({1000, 500}), display({1000, 500}, {-1000, 0})}
        << std::vector<QRectF>{QRectF(200, 50, 200, 100), QRectF(0, 50, 200, 100)};
    QTest::newRow("each display multiplied by its own scale")
        << std::vector<DisplayRecord>{display({1000, 500}, {0, 0}, 1.5), display({1000, 500}, {1500, 0}, 1.0)}
        << std::vector<QRectF>{QRectF(0, 40, 240, 120), QRectF(240, 40, 160, 80)};
    QTest::newRow("absent position counts as the origin")
        << std::vector<DisplayRecord>{DisplayRecord{"a", "a", {800, 400}, std::nullopt, std::nullopt, std::nullopt}}
        << std::vector<QRectF>{QRectF(0, 0, 400, 200)};
  }
  void previewGeometry() {
    QFETCH(std::vector<DisplayRecord>, displays);
    QFETCH(std::vector<QRectF>, expected);
    const DisplayPreviewLayout layout = layoutDisplayPreview(displays, std::nullopt, QSizeF(400, 200));
    QCOMPARE(layout.pictures.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const QRectF got = layout.pictures[i];
      QVERIFY2(std::abs(got.left() - expected[i].left()) < 0.01 && std::abs(got.top() - expected[i].top()) < 0.01 &&
                   std::abs(got.width() - expected[i].width()) < 0.01 &&
                   std::abs(got.height() - expected[i].height()) < 0.01,
               qPrintable(QStringLiteral("picture %1: %2,%3 %4x%5").arg(i).arg(got.left()).arg(got.top())
                              .arg(got.width()).arg(got.height())));
    }
    QVERIFY(layoutDisplayPreview({}, std::nullopt, QSizeF(400, 200)).pictures.empty());
  }

  void scaledDisplayIsDrawnLargerOnThePage() {
    PageFixture f({display({1280, 720}, {0, 0}, 1.5), display({1280, 720}, {1920, 0}, 1.0)});
    f.open();
    const auto pictures = f.page->preview()->pictures();
    QCOMPARE(pictures.size(), 2);
    QCOMPARE(pictures[0]->displayNumber(), 1);
    QCOMPARE(pictures[1]->displayNumber(), 2);
    QVERIFY(std::abs(pictures[0]->width() - 1.5 * pictures[1]->width()) <= 1.5);
    QVERIFY(std::abs(pictures[0]->height() - 1.5 * pictures[1]->height()) <= 1.5);
    QCOMPARE(pictures[0]->geometry().right() + 1, pictures[1]->geometry().left());  // side by side
  }

  void zoomAndBackLeaveTheDisplayNumberAlone() {
    PageFixture f;
    f.open();
    auto* preview = f.page->preview();
    QVERIFY(!preview->backButton()->isVisible());
    click(preview->pictures()[1]);
    QVERIFY(preview->zoomed() == std::optional<int>(1));
    QTRY_COMPARE(preview->pictures().size(), 1);
    DisplayWidget* zoomed = preview->pictures()[0];
    QCOMPARE(zoomed->displayNumber(), 2);
    QVERIFY(!zoomed->hasTapHandler());  // tapping the zoomed picture does nothing
    // Alone, it fills the preview as far as its shape allows.
    const QRect area = preview->rect().adjusted(DisplayPreview::padding, DisplayPreview::padding,
                                                -DisplayPreview::padding, -DisplayPreview::padding);
    QVERIFY(zoomed->width() >= area.width() - 1 || zoomed->height() >= area.height() - 1);
    QVERIFY(preview->backButton()->isVisible());
    click(preview->backButton());
    QVERIFY(!preview->zoomed());
    QCOMPARE(preview->pictures().size(), 2);
    QVERIFY(f.store.writesOf("key_stroke_display_number").empty());
    QVERIFY(f.store.log.empty());
  }

  // From the keyboard a picture is a button: Space zooms it and the focus goes on to the back
  // button, whose Space gives the overview back with the focus on the picture that was zoomed.
  void zoomAndBackFromTheKeyboard() {
    PageFixture f;
    f.open();
    auto* preview = f.page->preview();
    DisplayWidget* second = preview->pictures()[1];
    QVERIFY(second->focusPolicy() & Qt::TabFocus);
    QCOMPARE(second->accessibleName(), QString("Display 2"));
    second->setFocus(Qt::TabFocusReason);
    QTest::keyClick(second, Qt::Key_Space);
    QVERIFY(preview->zoomed() == std::optional<int>(1));
    QCOMPARE(QApplication::focusWidget(), preview->backButton());
    QVERIFY(preview->backButton()->focusRingVisible());
    QTest::keyClick(preview->backButton(), Qt::Key_Space);
    QVERIFY(!preview->zoomed());
    QCOMPARE(QApplication::focusWidget(), preview->pictures()[1]);
    QVERIFY(f.store.log.empty());
  }

  void zoomedDisplayThatGoesAwayGivesTheOverviewBack() {
    PageFixture f;
    f.open();
    click(f.page->preview()->pictures()[1]);
    f.displays.change({twoDisplays[0]});
    QVERIFY(!f.page->preview()->zoomed());
    QCOMPARE(f.page->preview()->pictures().size(), 1);
    QVERIFY(!f.page->preview()->backButton()->isVisible());
  }

  void chosenDisplayShowsThePanelWhereTheBandGoes() {
    PageFixture f;
    f.store.values = {{"key_stroke_display_number", 2},
                      {"key_stroke_horizontal_align", 0.5},
                      {"key_stroke_vertical_align", 0.5}};
    f.store.update();
    f.open();
    const auto pictures = f.page->preview()->pictures();
    QVERIFY(pictures[0]->panelRect().isEmpty());
    const QRectF panel = pictures[1]->panelRect();
    QVERIFY(!panel.isEmpty());
    QVERIFY(std::abs(panel.center().x() - pictures[1]->width() / 2.0) < 0.5);  // centred
    QVERIFY(std::abs(panel.center().y() - pictures[1]->height() / 2.0) < 0.5);
    QVERIFY(panel.width() <= 254 * pictures[1]->scale() + 0.01);
    // Flush with the edges at 0 and 1.
    f.store.values["key_stroke_horizontal_align"] = 1.0;
    f.store.values["key_stroke_vertical_align"] = 0.0;
    f.store.update();
    QCOMPARE(pictures[1]->panelRect().right(), qreal(pictures[1]->width()));
    QCOMPARE(pictures[1]->panelRect().top(), 0.0);
  }

  void pictureTintsOnlyWithATapHandler() {
    PageFixture f({display({1920, 1080})});
    f.open();
    Observable<CacheState> state{CacheState()};
    DisplayWidget withTap(state, TAPPORA_TEST_APP_DIR, 1, 0.1, [] {}, &f.root);
    DisplayWidget without(state, TAPPORA_TEST_APP_DIR, 2, 0.1, {}, &f.root);
    for (DisplayWidget* w : {&withTap, &without}) {
      w->resize(192, 108);
      w->show();
      QEvent leave(QEvent::Leave);  // wherever the pointer may be
      QCoreApplication::sendEvent(w, &leave);
      QVERIFY(!w->isHovered());
      QImage before(w->size(), QImage::Format_ARGB32);
      before.fill(Qt::transparent);
      w->render(&before, QPoint(), QRegion(), QWidget::DrawChildren);
      QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
      QCoreApplication::sendEvent(w, &enter);
      QImage after(w->size(), QImage::Format_ARGB32);
      after.fill(Qt::transparent);
      w->render(&after, QPoint(), QRegion(), QWidget::DrawChildren);
      QCOMPARE(w->isHovered(), w->hasTapHandler());
      QCOMPARE(before == after, !w->hasTapHandler());
    }
  }

  void pictureShowsTheWallpaperOfTheTheme_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void pictureShowsTheWallpaperOfTheTheme() {
    QFETCH(bool, dark);
    const QImage wallpaper(DisplayWidget::wallpaperPath(TAPPORA_TEST_APP_DIR, dark));
    QVERIFY(!wallpaper.isNull());
    QCOMPARE(wallpaper.size(), QSize(1920, 1080));
    PageFixture f({display({1920, 1080})}, dark ? ATheme::dark() : ATheme::light());
    f.open();
    DisplayWidget* picture = f.page->preview()->pictures()[0];
    QImage image(picture->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    picture->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);  // rounded, clipped corners
    // The middle of an edge shows the wallpaper, scaled to cover the picture.
    const QColor edge = image.pixelColor(picture->width() / 2, 2);
    const QColor source = wallpaper.pixelColor(wallpaper.width() / 2, 2 * wallpaper.height() / picture->height());
    QVERIFY2(std::abs(edge.lightness() - source.lightness()) < 30,
             qPrintable(QStringLiteral("%1 vs %2").arg(edge.name(), source.name())));
    QCOMPARE(dark, wallpaper.pixelColor(960, 100).lightness() < 128);
  }

  // --- display list and choice ---------------------------------------------------------------

  void displayListIsEnumeratedOnOpenChangeRefreshAndEverySecond() {
    PageFixture f;
    f.open();
    QCOMPARE(f.displays.allQueries, 1);
    f.timers.advance(std::chrono::milliseconds(999));
    QCOMPARE(f.displays.allQueries, 1);
    f.timers.advance(std::chrono::milliseconds(1));
    QCOMPARE(f.displays.allQueries, 2);
    f.timers.advance(std::chrono::milliseconds(3000));
    QCOMPARE(f.displays.allQueries, 5);
    emit f.displays.displaysChanged();
    QCOMPARE(f.displays.allQueries, 6);
    click(f.control<QWidget>("refreshDisplays"));
    QCOMPARE(f.displays.allQueries, 7);
    QCOMPARE(f.control<QWidget>("refreshDisplays")->toolTip(), QStringLiteral("Refresh the display list"));
    // Leaving the page stops both.
    delete f.page;
    f.timers.advance(std::chrono::milliseconds(5000));
    emit f.displays.displaysChanged();
    QCOMPARE(f.displays.allQueries, 7);
    QCOMPARE(f.timers.pendingCount(), 0);
  }

  void displayChoice() {
    PageFixture f;
    f.open();
    auto* choice = f.page->displayChoice();
    QCOMPARE(choice->objectName(), QStringLiteral("key_stroke_display_number"));
    QVERIFY(choice->isVisible());
    QCOMPARE(choice->count(), 2);
    QCOMPARE(choice->itemText(0), QStringLiteral("Display 1"));
    QCOMPARE(choice->itemText(1), QStringLiteral("Display 2"));
    QCOMPARE(choice->currentIndex(), 0);  // the stored 1
    choice->setCurrentIndex(1);
    emit choice->activated(1);
    QVERIFY(f.store.writesOf("key_stroke_display_number") == std::vector<Json>{Json(2)});
    QCOMPARE(choice->currentIndex(), 1);

    // A number that names no display: no selection until the user chooses.
    f.store.values["key_stroke_display_number"] = 3;
    f.store.update();
    QCOMPARE(choice->currentIndex(), -1);
    // A third display appears: it is offered and selected.
    f.displays.change({twoDisplays[0], twoDisplays[1], display({800, 600}, {3200, 0})});
    QCOMPARE(choice->count(), 3);
    QCOMPARE(choice->currentIndex(), 2);
    // Down to one display: no drop-down at all, one picture numbered 1.
    f.displays.change({twoDisplays[0]});
    QVERIFY(!choice->isVisible());
    QCOMPARE(f.page->preview()->pictures().size(), 1);
    QCOMPARE(f.page->preview()->pictures()[0]->displayNumber(), 1);
  }

  // --- switch and sliders --------------------------------------------------------------------

  void enableSwitchWrites() {
    PageFixture f;
    f.open();
    auto* toggle = f.control<ToggleSwitch>("show_keystrokes");
    QCOMPARE(toggle->accessibleName(), QStringLiteral("Enable keystroke highlight"));
    QVERIFY(toggle->isChecked());
    click(toggle);
    QVERIFY(f.store.writesOf("show_keystrokes") == std::vector<Json>{Json(false)});
    QVERIFY(!toggle->isChecked());
    f.store.values["show_keystrokes"] = true;  // a hot key elsewhere
    f.store.update();
    QVERIFY(toggle->isChecked());
  }

  // Under the enable row: what the band shows (two options, found by their accessible names) and
  // whether clicks join it. Each writes its key at once and shows what the store holds.
  void filterChoiceAndClicksSwitchWrite() {
    PageFixture f;
    f.open();
    auto* choice = f.control<SegmentedChoice>("keystroke_filter");
    QVERIFY(choice);
    QCOMPARE(choice->accessibleName(), QStringLiteral("Show"));
    auto option = [&](const char* name) {
      for (QAbstractButton* b : choice->options())
        if (b->accessibleName() == QLatin1String(name)) return b;
      return static_cast<QAbstractButton*>(nullptr);
    };
    QVERIFY(option("All keys") && option("Shortcuts only"));
    QVERIFY(option("All keys")->isChecked());
    click(option("Shortcuts only"));
    QVERIFY(f.store.writesOf("keystroke_filter") == std::vector<Json>{Json("shortcuts")});
    QVERIFY(option("Shortcuts only")->isChecked());
    // Choosing the option already chosen writes it again and keeps it chosen.
    click(option("Shortcuts only"));
    QVERIFY(option("Shortcuts only")->isChecked());
    click(option("All keys"));
    QVERIFY(f.store.writesOf("keystroke_filter") ==
            (std::vector<Json>{Json("shortcuts"), Json("shortcuts"), Json("all")}));
    f.store.values["keystroke_filter"] = "shortcuts";  // restored elsewhere
    f.store.update();
    QVERIFY(option("Shortcuts only")->isChecked() && !option("All keys")->isChecked());

    auto* clicks = f.control<ToggleSwitch>("show_mouse_clicks");
    QVERIFY(clicks);
    QCOMPARE(clicks->accessibleName(), QStringLiteral("Show mouse clicks"));
    QVERIFY(!clicks->isChecked());
    click(clicks);
    QVERIFY(f.store.writesOf("show_mouse_clicks") == std::vector<Json>{Json(true)});
    QVERIFY(clicks->isChecked());
    f.store.values.erase("show_mouse_clicks");
    f.store.update();
    QVERIFY(!clicks->isChecked());
    // Both sit in the enable row's card, below its switch.
    const QWidget* enableSwitch = f.control<ToggleSwitch>("show_keystrokes");
    QVERIFY(choice->mapTo(f.page, QPoint()).y() > enableSwitch->mapTo(f.page, QPoint()).y());
    QVERIFY(clicks->mapTo(f.page, QPoint()).y() > choice->mapTo(f.page, QPoint()).y());
    QVERIFY(clicks->mapTo(f.page, QPoint()).y() < f.page->preview()->mapTo(f.page, QPoint()).y());
  }

  // The options answer the keyboard as Qt's own buttons do.
  void filterChoiceByKeyboard() {
    PageFixture f;
    f.open();
    auto* choice = f.control<SegmentedChoice>("keystroke_filter");
    QAbstractButton* all = choice->options()[0];
    all->setFocus(Qt::TabFocusReason);
    QTest::keyClick(all, Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(f.store.writesOf("keystroke_filter").size() >= 1);
    QVERIFY(f.store.writesOf("keystroke_filter").back() == Json("shortcuts"));
  }

  void slidersWriteEveryStepOfADrag_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::newRow("X") << "key_stroke_horizontal_align" << "X Align";
    QTest::newRow("Y") << "key_stroke_vertical_align" << "Y Align";
  }
  void slidersWriteEveryStepOfADrag() {
    QFETCH(QString, key);
    QFETCH(QString, name);
    PageFixture f;
    f.open();
    auto* slider = f.control<CompactSlider>(key);
    QVERIFY(slider);
    QCOMPARE(slider->accessibleName(), name);
    QCOMPARE(slider->minimum(), 0.0);
    QCOMPARE(slider->maximum(), 1.0);
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(0, y));
    for (int x = 0; x <= slider->width(); x += 7) {
      QMouseEvent move(QEvent::MouseMove, QPointF(x, y), slider->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(slider, &move);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, y));
    const auto written = f.store.writesOf(key.toStdString());
    QVERIFY2(written.size() > 10, qPrintable(QString::number(written.size())));
    QCOMPARE(written.front().get<double>(), 0.0);
    QCOMPARE(written.back().get<double>(), 1.0);
    for (const Json& v : written) {
      QVERIFY(v.is_number_float());  // stored as reals
      const double steps = v.get<double>() * 10000;
      QVERIFY(std::abs(steps - std::round(steps)) < 1e-6);  // 10000 steps from 0 to 1
    }
    QCOMPARE(slider->value(), 1.0);
  }

  // --- templates -----------------------------------------------------------------------------

  void templateTileWritesTheNameThenItsDefaultScheme_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("scheme");
    QTest::newRow("Magic board") << "Magic board" << "second";
    QTest::newRow("GrKey takes the shared first") << "GrKey" << "first";
    QTest::newRow("Info") << "Info" << "fourth";
    QTest::newRow("Laptop") << "Laptop" << "five";
    QTest::newRow("Rounded") << "Rounded" << "eight";
  }
  void templateTileWritesTheNameThenItsDefaultScheme() {
    QFETCH(QString, name);
    QFETCH(QString, scheme);
    PageFixture f;
    f.open();
    TemplateTile* tile = f.templateTile(name);
    QVERIFY(tile);
    QCOMPARE(tile->accessibleName(), name);
    QVERIFY(!tile->isCurrent());
    Completion firstWrite;
    f.store.heldWrites = &firstWrite;
    click(tile);
    QCOMPARE(f.store.log.size(), std::size_t{1});  // the scheme waits for the name's write
    QTest::qWait(20);
    QCOMPARE(f.store.log.size(), std::size_t{1});
    f.store.heldWrites = nullptr;
    firstWrite.succeed();
    QTRY_COMPARE(f.store.log.size(), std::size_t{2});
    QCOMPARE(f.writes(), (std::vector<std::string>{"keystroke_theme_name", "keystroke_theme_scheme_name"}));
    QVERIFY(f.store.writesOf("keystroke_theme_name")[0] == Json(name.toStdString()));
    const KeyThemeScheme written = KeyThemeScheme::fromJson(f.store.writesOf("keystroke_theme_scheme_name")[0]);
    QCOMPARE(QString::fromStdString(written.id), scheme);
    QVERIFY(written == findKeystrokeTemplate(name.toStdString())->defaultScheme());
    QVERIFY(tile->isCurrent());
    QVERIFY(!f.templateTile("Default")->isCurrent());
    // The list brings the chosen tile into view (300 per index; index 1 stays).
    const int index = static_cast<int>(findKeystrokeTemplate(name.toStdString()) - &keystrokeTemplates()[0]);
    QCOMPARE(f.page->templateList()->initialIndex(), index);
    // The Themes card now offers the chosen template's schemes.
    QCOMPARE(f.page->findChildren<SchemeSwatch*>().size(),
             qsizetype(findKeystrokeTemplate(name.toStdString())->schemes.size()));
  }

  void templatePreviewsUseTheOverlaysKeycaps() {
    PageFixture f;
    f.open();
    for (const KeyThemeTemplate& t : keystrokeTemplates()) {
      const PreviewPanel* panel = f.templateTile(QString::fromStdString(t.name))->preview()->panel();
      QVERIFY(panel);
      QCOMPARE(panel->keycaps().size(), std::size_t{3});
      QVERIFY(panel->keycaps()[0]->logicalKey() == Key(KeyCode::MetaLeft));
      QVERIFY(panel->keycaps()[1]->logicalKey() == Key(KeyCode::Alt));
      QVERIFY(panel->keycaps()[2]->logicalKey() == Key(KeyCode::KeyA));
      QCOMPARE(panel->keycaps()[0]->templateName(), QString::fromStdString(t.name));
      QVERIFY(panel->scheme() == t.defaultScheme());
    }
  }

  void unknownTemplateNameShowsDefaultWithoutWriting() {
    PageFixture f;
    f.store.values["keystroke_theme_name"] = "Gone";
    f.store.update();
    f.store.log.clear();
    f.open();
    QVERIFY(f.templateTile("Default")->isCurrent());
    QCOMPARE(f.page->templateList()->initialIndex(), 0);
    QCOMPARE(f.page->findChildren<SchemeSwatch*>().size(), qsizetype(9));
    QVERIFY(f.store.log.empty());
  }

  // --- schemes and colours -------------------------------------------------------------------

  void schemeTileWritesAndRereads() {
    PageFixture f;
    f.open();
    QVERIFY(f.swatch("first")->isSelected());
    QCOMPARE(f.selectedSwatches(), 1);
    click(f.swatch("five"));
    QTRY_COMPARE(f.store.log.size(), std::size_t{2});
    QCOMPARE(f.store.log[1], std::string("update"));  // the write awaited, then the record re-read
    QVERIFY(KeyThemeScheme::fromJson(f.store.writesOf("keystroke_theme_scheme_name")[0]) == sharedScheme("five"));
    QVERIFY(f.swatch("five")->isSelected());
    QCOMPARE(f.selectedSwatches(), 1);
  }

  void colourEditMakesACustomSchemeThatAPickReplaces() {
    PageFixture f;
    f.open();
    f.page->setAdvancedOpen(true);
    DecorationTile* background = f.colourTile("Window Background");
    QVERIFY(background);
    QCOMPARE(background->color().rgba(), 0xFFFFFFFFu);
    QTest::mouseClick(background->field(), Qt::LeftButton);
    QTest::keyClicks(background->field(), QStringLiteral("102030"));
    QTest::keyClick(background->field(), Qt::Key_Return);
    const KeyThemeScheme custom = KeyThemeScheme::fromJson(f.store.writesOf("keystroke_theme_scheme_name").back());
    QVERIFY(custom == sharedScheme("first").copyWith({.window = 0xFF102030u}));
    QCOMPARE(custom.id, std::string("custom"));
    QCOMPARE(background->color().rgba(), 0xFF102030u);  // the tile follows the stored colour
    QCOMPARE(f.selectedSwatches(), 0);
    // Only the template in force previews the custom colours.
    QVERIFY(f.templateTile("Default")->preview()->panel()->scheme() == custom);
    QVERIFY(f.templateTile("Laptop")->preview()->panel()->scheme() == findKeystrokeTemplate("Laptop")->defaultScheme());

    click(f.swatch("seven"));
    QTRY_VERIFY(f.swatch("seven")->isSelected());
    QVERIFY(f.cacheState.value().keystroke_theme_scheme_name == sharedScheme("seven"));
    QCOMPARE(background->color().rgba(), 0xFFFFFFFFu);
  }

  void colourTilesShowTheSchemeWithItsFallBacks() {
    PageFixture f;
    f.open();
    f.page->setAdvancedOpen(true);
    // "first" has no modifier colours: no Modifier keys group.
    QVERIFY(!f.control<QWidget>("Modifier keys")->isVisible());
    QVERIFY(f.control<QWidget>("Normal Keys")->isVisible());
    QCOMPARE(f.colourTile("Normal Keys Key")->color().rgba(), 0xFF464646u);
    QCOMPARE(f.colourTile("Normal Keys Shadow")->color().rgba(), 0xFF1B1A1Au);
    QCOMPARE(f.colourTile("Normal Keys Text & icon")->color().rgba(), 0xFFFFFFFFu);

    f.putScheme(sharedScheme("three"), "Default");
    QVERIFY(f.control<QWidget>("Modifier keys")->isVisible());
    QCOMPARE(f.colourTile("Modifier keys Key")->color().rgba(), 0xFFE6E6E6u);
    QCOMPARE(f.colourTile("Modifier keys Shadow")->color().rgba(), 0xFFDADADAu);
    QCOMPARE(f.colourTile("Modifier keys Text & icon")->color().rgba(), 0xFF000000u);

    // Info "nine": a modifier key colour but no shadows at all.
    const KeyThemeScheme& nine = findKeystrokeTemplate("Info")->schemes[6];
    QCOMPARE(nine.id, std::string("nine"));
    f.putScheme(nine, "Info");
    QCOMPARE(f.colourTile("Normal Keys Shadow")->color().rgba(), 0x00000000u);  // absent: transparent
    QCOMPARE(f.colourTile("Modifier keys Shadow")->color().rgba(), 0xFFCBDB70u);
    const KeyThemeScheme& eleven = findKeystrokeTemplate("Info")->schemes[8];
    f.putScheme(eleven, "Info");
    QCOMPARE(f.colourTile("Modifier keys Shadow")->color().rgba(), 0xFFFFFFFFu);  // neither: white
  }

  void eachColourTileWritesItsOwnField_data() {
    QTest::addColumn<QString>("tile");
    QTest::newRow("Window Background") << "Window Background";
    QTest::newRow("Normal Keys Key") << "Normal Keys Key";
    QTest::newRow("Normal Keys Shadow") << "Normal Keys Shadow";
    QTest::newRow("Normal Keys Text & icon") << "Normal Keys Text & icon";
    QTest::newRow("Modifier keys Key") << "Modifier keys Key";
    QTest::newRow("Modifier keys Shadow") << "Modifier keys Shadow";
    QTest::newRow("Modifier keys Text & icon") << "Modifier keys Text & icon";
  }
  void eachColourTileWritesItsOwnField() {
    QFETCH(QString, tile);
    PageFixture f;
    f.putScheme(sharedScheme("three"), "Default");
    f.store.log.clear();
    f.open();
    f.page->setAdvancedOpen(true);
    DecorationTile* t = f.colourTile(tile);
    QVERIFY(t);
    QCOMPARE(t->swatch()->accessibleName(), tile + " colour");
    QTest::mouseClick(t->field(), Qt::LeftButton);
    QTest::keyClicks(t->field(), QStringLiteral("#80123456"));
    QTest::keyClick(t->field(), Qt::Key_Return);
    const KeyThemeScheme written = KeyThemeScheme::fromJson(f.store.writesOf("keystroke_theme_scheme_name").back());
    const KeyThemeScheme& three = sharedScheme("three");
    // Exactly one field differs from "three", and it holds the colour with its alpha.
    int changed = 0;
    const Argb colour = 0x80123456u;
    for (auto [was, now] : {std::pair{OptionalArgb(three.window), OptionalArgb(written.window)},
                            {three.key, written.key},
                            {three.shadow, written.shadow},
                            {OptionalArgb(three.textColor), OptionalArgb(written.textColor)},
                            {three.modifierKey, written.modifierKey},
                            {three.modifierShadow, written.modifierShadow},
                            {three.modifierKeyTextColor, written.modifierKeyTextColor}}) {
      if (was != now) {
        ++changed;
        QVERIFY(now == OptionalArgb(colour));
      }
    }
    QCOMPARE(changed, 1);
    QCOMPARE(written.id, std::string("custom"));
    QCOMPARE(t->color().rgba(), colour);
  }

  void advancedStartsClosedAndTakesItsTilesAway() {
    PageFixture f;
    f.open();
    QVERIFY(!f.page->advancedOpen());
    QVERIFY(f.page->colourTiles().isEmpty());
    auto* header = f.control<QWidget>("advanced");
    QCOMPARE(header->accessibleName(), QStringLiteral("Advanced"));
    click(header);
    QVERIFY(f.page->advancedOpen());
    QCOMPARE(f.page->colourTiles().size(), 7);
    DecorationTile* tile = f.colourTile("Window Background");
    QTest::mouseClick(tile->swatch(), Qt::LeftButton);
    QPointer<ColorPickerPopup> popup = tile->popup();
    QVERIFY(popup);
    click(header);
    QVERIFY(!f.page->advancedOpen());
    QVERIFY(!popup);  // the open picker goes with its tile
    QVERIFY(f.page->colourTiles().isEmpty());
    QVERIFY(f.store.log.empty());
  }

  void pickerDragWritesCustomColoursContinuously() {
    PageFixture f;
    f.open();
    f.page->setAdvancedOpen(true);
    DecorationTile* tile = f.colourTile("Normal Keys Key");
    QTest::mouseClick(tile->swatch(), Qt::LeftButton);
    ColorPicker* picker = tile->popup()->picker();
    for (int i = 0; i < 10; ++i) QTest::keyClick(picker->plane(), Qt::Key_Up);
    const auto written = f.store.writesOf("keystroke_theme_scheme_name");
    QCOMPARE(written.size(), std::size_t{10});
    const KeyThemeScheme last = KeyThemeScheme::fromJson(written.back());
    QCOMPARE(last.id, std::string("custom"));
    QCOMPARE(*last.key, picker->color().rgba());
    QCOMPARE(tile->color().rgba(), picker->color().rgba());
    QVERIFY(tile->popup());  // still open while the page follows the store
  }

  // --- the page as a whole -------------------------------------------------------------------

  void everyControlHasAnAccessibleName() {
    PageFixture f;
    f.open();
    f.page->setAdvancedOpen(true);
    for (QWidget* w : f.page->findChildren<QWidget*>()) {
      if (w->focusPolicy() == Qt::NoFocus || !w->isVisible()) continue;
      QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->metaObject()->className() + (" " + w->objectName())));
    }
  }

  void screenshots_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void screenshots() {
    QFETCH(bool, dark);
    PageFixture f(twoDisplays, dark ? ATheme::dark() : ATheme::light());
    f.putScheme(sharedScheme("three"), "Default");
    f.open();
    f.page->setAdvancedOpen(true);
    f.page->adjustSize();
    f.root.resize(484, f.page->sizeHint().height());
    f.page->setGeometry(f.root.rect());
    QCoreApplication::processEvents();
    QImage image(f.root.size(), QImage::Format_ARGB32);
    image.fill(f.themeSignal.value().surfaceColor);
    f.root.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QVERIFY(image.save(QStringLiteral("keystroke_page_%1.png").arg(dark ? "dark" : "light")));
    // The page draws in its theme: the top corner is the card colour, the current tile the accent.
    const QRect current = f.templateTile("Default")->geometry();
    const QPoint inTile = f.templateTile("Default")->mapTo(&f.root, QPoint(4, current.height() / 2));
    QCOMPARE(image.pixelColor(inTile).rgb(), accentColor.rgb());
    // The drop-down's text is in the theme's text colour, readable on the card.
    const QRect choice(f.page->displayChoice()->mapTo(&f.root, QPoint(0, 0)), f.page->displayChoice()->size());
    int ink = 0;
    for (int y = choice.top(); y <= choice.bottom(); ++y)
      for (int x = choice.left(); x < choice.left() + choice.width() / 2; ++x)
        ink += std::abs(image.pixelColor(x, y).lightness() - f.themeSignal.value().primaryTextColor.lightness()) < 60;
    QVERIFY2(ink > 20, qPrintable(QString::number(ink)));
  }
};

QTEST_MAIN(TestKeystroke)
#include "test_keystroke.moc"
