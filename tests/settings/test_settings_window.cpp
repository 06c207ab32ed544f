// The settings window's frame, page host, Exit dialog and tray listener, offscreen.

#include "fake_messenger.h"
#include "fake_system_tray.h"
#include "settings/exit_dialog.h"
#include "settings/settings_window.h"
#include "settings/widgets/modal_dialog.h"
#include "settings/widgets/sidebar_item.h"
#include "tray_widget.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

struct WindowFixture {
  Observable<ATheme> themeSignal;
  int exits = 0;
  int built = 0;
  bool tray = true;
  std::unique_ptr<SettingsWindow> window;

  explicit WindowFixture(const ATheme& theme = ATheme::light()) : themeSignal(theme) {
    std::vector<SettingsPage::Entry> pages{
        {"settings", "General",
         [this] {
           ++built;
           auto* page = new QLabel("the General page");
           page->setObjectName("generalPage");
           return page;
         }},
        {"keyboard", "Keystroke", {}},
        {"mouse", "Cursor", {}},
        {"music_note", "Sounds", {}},
        {"info", "About", {}}};
    window = std::make_unique<SettingsWindow>(SettingsWindowDeps{
        themeSignal, QString(TAPPORA_TEST_APP_DIR) + "/assets/images/logo.png", std::move(pages),
        [this] { ++exits; }, [this] { return tray; }});
    window->themeProvider()->setAnimated(false);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) qWarning("the window did not become active");
  }
  QImage image() const {
    QImage out(window->size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    window->render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
    return out;
  }
};

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

}  // namespace

class TestSettingsWindow : public QObject {
  Q_OBJECT

 private slots:
  void sidebarListsThePagesAndSelectsGeneral() {
    WindowFixture f;
    SettingsPage* host = f.window->pageHost();
    const QStringList labels = {"General", "Keystroke", "Cursor", "Sounds", "About"};
    for (int i = 0; i < labels.size(); ++i) QCOMPARE(host->entryItem(i)->label(), labels[i]);
    QCOMPARE(host->exitItem()->label(), QString("Exit"));
    QCOMPARE(host->exitItem()->icon(), std::string("logout"));
    QCOMPARE(host->selectedIndex(), 0);
    QVERIFY(host->entryItem(0)->isSelected());
    QCOMPARE(f.built, 1);
    QCOMPARE(host->currentPage()->objectName(), QString("generalPage"));
    // The sidebar keeps its order top to bottom: entries, then free space, then Exit at the bottom.
    QVERIFY(host->exitItem()->geometry().top() > host->entryItem(4)->geometry().bottom() + 100);
    const auto labelsShown = host->findChildren<QLabel*>();
    QVERIFY(std::any_of(labelsShown.begin(), labelsShown.end(), [](QLabel* l) { return l->text() == "Tappora"; }));
    QVERIFY(std::any_of(labelsShown.begin(), labelsShown.end(), [](QLabel* l) { return l->text() == "SETTINGS"; }));
    auto* logo = host->findChild<QLabel*>("logo");
    QVERIFY(logo && !logo->pixmap().isNull());
    QCOMPARE(logo->size(), QSize(32, 32));
  }

  void selectingAnEntryBuildsItsPage() {
    WindowFixture f;
    SettingsPage* host = f.window->pageHost();
    QPointer<QWidget> general = host->currentPage();
    click(host->entryItem(2));
    QCOMPARE(host->selectedIndex(), 2);
    QVERIFY(host->entryItem(2)->isSelected());
    QVERIFY(!host->entryItem(0)->isSelected());
    QVERIFY(!host->currentPage());  // no page yet: an empty card
    QTRY_VERIFY(!general);           // the page that was shown is gone
    click(host->entryItem(0));
    QCOMPARE(f.built, 2);  // built afresh when shown again
    // Exit opens its dialog and is never selected.
    click(host->exitItem());
    QVERIFY(!host->exitItem()->isSelected());
    QCOMPARE(host->selectedIndex(), 0);
    QVERIFY(f.window->findChild<ModalDialog*>("exitDialog"));
  }

  void exitDialogTextsAndButtons() {
    WindowFixture f;
    click(f.window->pageHost()->exitItem());
    auto* dialog = f.window->findChild<ModalDialog*>("exitDialog");
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->titleLabel()->text(), QString("Exit Tappora"));
    QCOMPARE(dialog->titleLabel()->font().pixelSize(), 20);
    QCOMPARE(dialog->textLabel()->text(), QString("Are you sure you want to exit the app?"));
    QCOMPARE(dialog->buttons().size(), 2);
    auto* cancel = dialog->buttons()[0];
    auto* exit = dialog->buttons()[1];
    QCOMPARE(cancel->label(), QString("Cancel"));
    QCOMPARE(exit->label(), QString("Exit"));
    QVERIFY(!cancel->isOutlined() && exit->isOutlined());
    click(exit);
    QCOMPARE(f.exits, 1);
    QVERIFY(dialog->isVisible());  // not closed first: the application is ending
    click(cancel);
    QTRY_VERIFY(!f.window->findChild<ModalDialog*>("exitDialog"));
    QCOMPARE(f.exits, 1);
  }

  void exitAppGoesToAllThreeWindowsWithoutWaiting() {
    FakeMessenger messenger;
    messenger.failingTargets = {0};  // window 0 failing does not hold back the others
    sendExitApp(messenger);
    QTRY_COMPARE(messenger.invocations.size(), std::size_t{3});
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(messenger.invocations[i].target, i);
      QCOMPARE(messenger.invocations[i].method, std::string("exit_app"));
    }
  }

  void closeHidesOrMinimises_data() {
    QTest::addColumn<bool>("tray");
    QTest::addColumn<QString>("how");
    for (bool tray : {true, false})
      for (const char* how : {"close button", "close request", "Escape", "Control+W"})
        QTest::addRow("%s, %s", how, tray ? "tray" : "no tray") << tray << QString(how);
  }
  void closeHidesOrMinimises() {
    QFETCH(bool, tray);
    QFETCH(QString, how);
    WindowFixture f;
    f.tray = tray;
    QPointer<SettingsWindow> alive(f.window.get());
    if (how == "close button")
      click(f.window->closeButton());
    else if (how == "close request")
      QVERIFY(!f.window->close());  // the request is refused: the window is never destroyed
    else if (how == "Escape")
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.window.get(), Qt::Key_Escape);
    else
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.window.get(), Qt::Key_W,
                      Qt::ControlModifier);
    QVERIFY(alive);
    if (tray) {
      QVERIFY(!f.window->isVisible());
    } else {
      QVERIFY(f.window->isVisible());  // still to be found in the task bar
      QTRY_VERIFY(f.window->isMinimized());
    }
  }

  void escapeClosesADialogWithoutButtonsFirst() {
    // As the Licenses dialog: content only, nothing to focus.
    WindowFixture f;
    auto* dialog = new ModalDialog(f.window.get());
    dialog->setTitle("Licenses");
    dialog->setContent(new QLabel("notices"));
    QPointer<ModalDialog> open(dialog);
    dialog->open();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!open);
    QVERIFY(f.window->isVisible());  // only the dialog closed
  }

  void frameGeometry() {
    WindowFixture f;
    SettingsWindow& w = *f.window;
    QCOMPARE(w.size(), QSize(700, 670));
    QCOMPARE(w.minimumSize(), QSize(700, 600));
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(w.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(w.dragStrip()->geometry(), QRect(0, 0, 700, 32));
    QCOMPARE(w.closeButton()->geometry(), QRect(700 - 10 - 18, 10, 18, 18));
    QCOMPARE(w.pageHost()->geometry(), QRect(2, 2, 696, 666));
    // The close button and the resize handles lie above the drag strip.
    QCOMPARE(w.childAt(w.closeButton()->geometry().center()), w.closeButton());
    QVERIFY(w.childAt(QPoint(350, 3)) != w.dragStrip());  // the top edge resizes
    QCOMPARE(w.childAt(QPoint(350, 20)), w.dragStrip());
    QVERIFY(w.childAt(QPoint(3, 300))->cursor().shape() == Qt::SizeHorCursor);
    QVERIFY(w.childAt(QPoint(696, 666))->cursor().shape() == Qt::SizeFDiagCursor);
    // Resizing lays everything out again.
    w.resize(900, 700);
    QCOMPARE(w.dragStrip()->width(), 900);
    QCOMPARE(w.closeButton()->x(), 900 - 28);
  }

  void frameIsRoundedWithATwoPixelBorder_data() {
    QTest::addColumn<QString>("theme");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
  }
  void frameIsRoundedWithATwoPixelBorder() {
    QFETCH(QString, theme);
    const ATheme& t = theme == "dark" ? ATheme::dark() : ATheme::light();
    WindowFixture f(t);
    const QImage image = f.image();
    QCOMPARE(qAlpha(image.pixel(2, 2)), 0);      // outside the rounded corner: transparent
    QCOMPARE(qAlpha(image.pixel(697, 667)), 0);
    QCOMPARE(image.pixelColor(0, 335), t.borderColor);  // the border, 2 pixels
    QCOMPARE(image.pixelColor(1, 335), t.borderColor);
    QCOMPARE(image.pixelColor(4, 335), t.surfaceColor);  // the sidebar
    QCOMPARE(image.pixelColor(205, 335), t.tileColor);   // the content area
    QCOMPARE(image.pixelColor(350, 640), t.surfaceColor);  // the page card
    QCOMPARE(image.pixelColor(350, 669), t.borderColor);
  }

  void themeChangeRecoloursEverythingAtOnce() {
    WindowFixture f(ATheme::light());
    f.window->themeProvider()->setAnimated(true);
    QSignalSpy changed(f.window->themeProvider(), &AThemeProvider::themeChanged);
    f.themeSignal.set(ATheme::light(), true);  // the same brightness: nothing to redo
    QCOMPARE(changed.count(), 0);
    f.themeSignal.set(ATheme::dark(), true);
    QCOMPARE(changed.count(), 1);
    // Below the fading image, everything already has the new colours.
    QImage page(f.window->pageHost()->size(), QImage::Format_ARGB32);
    page.fill(Qt::transparent);
    f.window->pageHost()->render(&page, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(page.pixelColor(2, 333), ATheme::dark().surfaceColor);    // sidebar
    QCOMPARE(page.pixelColor(203, 333), ATheme::dark().tileColor);     // content area
    QCOMPARE(page.pixelColor(348, 600), ATheme::dark().surfaceColor);  // page card
    // The old image fades out over the new one, then goes.
    QPointer<QWidget> fade = f.window->findChild<QWidget*>("themeFade");
    QVERIFY(fade && fade->isVisible());
    QCOMPARE(fade->geometry(), f.window->rect());
    QCOMPARE(f.image().pixelColor(4, 335), ATheme::light().surfaceColor);  // the old image on top at first
    QTRY_VERIFY(!fade);
    QCOMPARE(f.image().pixelColor(4, 335), ATheme::dark().surfaceColor);
    QCOMPARE(f.image().pixelColor(0, 335), ATheme::dark().borderColor);
  }

  void trayPressShowsWindowZero() {
    FakeSystemTray tray;
    FakeMessenger messenger;
    {
      TrayListenerWidget listener(tray, messenger);
      QVERIFY(tray.press());
      QTRY_COMPARE(messenger.invocations.size(), std::size_t{1});
      QCOMPARE(messenger.invocations[0].target, 0);
      QCOMPARE(messenger.invocations[0].method, std::string("show"));
    }
    QVERIFY(!tray.press());  // no listener once it is gone
  }

  // The page entries are one Tab stop, at the selected entry; the arrow keys go through them and
  // select each (as radio buttons do). Then Exit and the close button.
  void keyboardReachesSidebarAndCloseButton() {
    WindowFixture f;
    SettingsPage* host = f.window->pageHost();
    host->entryItem(0)->setFocus(Qt::TabFocusReason);
    QList<QWidget*> reached;
    for (int i = 0; i < 12; ++i) {
      QWidget* focus = QApplication::focusWidget();
      if (!reached.contains(focus)) reached << focus;
      QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(reached, (QList<QWidget*>{host->entryItem(0), host->exitItem(), f.window->closeButton()}));
    QCOMPARE(f.window->closeButton()->accessibleName(), QString("Close"));
    host->entryItem(0)->setFocus(Qt::TabFocusReason);
    for (int i = 1; i < 5; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
      QCOMPARE(QApplication::focusWidget(), host->entryItem(i));
      QCOMPARE(host->selectedIndex(), i);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(host->selectedIndex(), 3);
    // Tab now stops at the selected entry.
    host->exitItem()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(host->exitItem(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), host->entryItem(3));
    // Space on an entry selects it.
    host->entryItem(1)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(host->entryItem(1), Qt::Key_Space);
    QCOMPARE(host->selectedIndex(), 1);
  }
};

QTEST_MAIN(TestSettingsWindow)
#include "test_settings_window.moc"
