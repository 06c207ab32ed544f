// The settings window from the keyboard, offscreen, with every page built as the application
// builds it: Tab reaches each control of each page once, in reading order, each shown whole and
// named; the page and the template row scroll to what takes the focus; focus rings show only while
// the keyboard is in use.

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "run_task.h"
#include "settings/widgets/control.h"
#include "settings/widgets/horizontal_list.h"
#include "settings/widgets/modal_dialog.h"
#include "settings/widgets/sidebar_item.h"
#include "settings/widgets/theme_tiles.h"
#include "window_zero_fakes.h"

namespace {

DisplayRecord display(QSizeF size, QPointF at) {
  DisplayRecord d;
  d.id = QStringLiteral("d%1").arg(at.x());
  d.size = size;
  d.visiblePosition = at;
  return d;
}

QRect onWindow(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

// Whether `w` shows whole: inside every one of its ancestors.
bool shownWhole(const QWidget* w) {
  const QRect r = onWindow(w);
  for (const QWidget* a = w->parentWidget(); a; a = a->parentWidget())
    if (!onWindow(a).contains(r)) return false;
  return w->isVisible();
}

QString nameOf(QWidget* w) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  return iface ? iface->text(QAccessible::Name) : QString();
}

// `a` comes before `b` in reading order: above it, or beside it on the left.
bool readsBefore(const QWidget* a, const QWidget* b) {
  const QRect ra = onWindow(a), rb = onWindow(b);
  const bool sameRow = ra.top() < rb.bottom() && rb.top() < ra.bottom();
  return sameRow ? ra.left() < rb.left() : ra.bottom() <= rb.top();
}

struct KeyboardFixture {
  QTemporaryDir dir;
  WindowZeroFakes fakes;
  std::unique_ptr<SettingsApp> app;

  KeyboardFixture() {
    fakes.displays.displays = {display({1920, 1080}, {0, 0}), display({1280, 720}, {1920, 0})};
    app = std::make_unique<SettingsApp>(fakes.deps(dir.path(), {}));  // no release feed
    if (runTask(app->runSettingsApp()).error) qWarning("the settings window did not start");
    window()->activateWindow();
    if (!QTest::qWaitForWindowActive(window())) qWarning("the settings window did not become active");
  }
  SettingsWindow* window() const { return app->window(); }
  SettingsPage* host() const { return window()->pageHost(); }
  QWidget* focus() const { return QApplication::focusWidget(); }
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(focus() ? focus() : window(), key, modifiers);
  }
  QScrollBar* pageBar() const { return host()->findChild<QScrollArea*>("pageScroll")->verticalScrollBar(); }
};

}  // namespace

class TestSettingsKeyboard : public QObject {
  Q_OBJECT

 private slots:
  void tabWalksEachPageInReadingOrder_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("mustReach");  // accessible names of stops that the page must have
    QTest::newRow("General") << 0 << QStringList{"Keystroke", "Volume", "Check for Updates"};
    QTest::newRow("Keystroke") << 1
                               << QStringList{"Refresh the display list",
                                              "Display 1",
                                              "Display 2",
                                              "Display",
                                              "X Align",
                                              "Y Align",
                                              "Advanced",
                                              "Window Background colour",
                                              "Window Background hex code"};
    QTest::newRow("Cursor") << 2
                            << QStringList{"Enable cursor Highlight", "Size", "Opacity", "Highlight Color colour",
                                           "Highlight Color hex code"};
    QTest::newRow("Sounds") << 3 << QStringList{"Enable \"Thock\" Sounds", "Volume", "Select \"Thock\" sound"};
    QTest::newRow("About") << 4 << QStringList{"Our Website", "Support email", "Twitter/X account", "Licenses"};
  }
  // From the page's sidebar entry Tab goes once round the window: the sidebar, the page top to
  // bottom, the close button, and back. Every stop shows whole (the page scrolls to it) and is
  // named; none is the page's scroll area; none is met twice.
  void tabWalksEachPageInReadingOrder() {
    QFETCH(int, page);
    QFETCH(QStringList, mustReach);
    KeyboardFixture f;
    f.host()->select(page);
    if (page == 1) {  // the colour tiles too
      auto* advanced = f.host()->currentPage()->findChild<QAbstractButton*>("advanced");
      QVERIFY(advanced);
      advanced->click();
    }
    QWidget* start = f.host()->entryItem(page);
    start->setFocus(Qt::TabFocusReason);
    QList<QWidget*> stops;
    QStringList names;
    QWidget* pageWidget = f.host()->currentPage();
    do {
      QWidget* w = f.focus();
      QVERIFY(w);
      QVERIFY2(!stops.contains(w), qPrintable("met twice: " + nameOf(w)));
      QVERIFY2(!qobject_cast<QAbstractScrollArea*>(w), "the page's scroll area is a stop");
      QVERIFY2(!nameOf(w).isEmpty(),
               qPrintable(QString("no name: ") + w->metaObject()->className() + " " + w->objectName()));
      QTRY_VERIFY2(shownWhole(w), qPrintable("not shown whole: " + nameOf(w)));
      if (!stops.isEmpty() && pageWidget->isAncestorOf(w) && pageWidget->isAncestorOf(stops.last()))
        QVERIFY2(readsBefore(stops.last(), w), qPrintable(nameOf(stops.last()) + " before " + nameOf(w)));
      stops.append(w);
      // A drop-down's name for a screen reader is the entry it shows; its label is its own.
      names.append(w->accessibleName().isEmpty() ? nameOf(w) : w->accessibleName());
      f.press(Qt::Key_Tab);
    } while (f.focus() != start && stops.size() < 200);
    QCOMPARE(f.focus(), start);
    for (const QString& name : mustReach)
      QVERIFY2(names.contains(name), qPrintable(name + " not reached: " + names.join(", ")));
    // The sidebar first (one stop for the page tabs, then Exit), the close button last.
    QCOMPARE(names.first(), f.host()->entryItem(page)->label());
    QCOMPARE(names.at(1), QString("Exit"));
    QCOMPARE(names.last(), QString("Close"));

    // Backtab goes the same way back.
    QStringList back;
    do {
      f.press(Qt::Key_Backtab);
      back.prepend(f.focus()->accessibleName().isEmpty() ? nameOf(f.focus()) : f.focus()->accessibleName());
    } while (f.focus() != start && back.size() < 200);
    QCOMPARE(back, names);
  }

  // Going through the pages with the arrow keys, the keyboard stays with the window: building a
  // page shows nothing outside it (no part of a page is ever a window of its own, which would take
  // the activation from it).
  void pagesBuiltFromTheKeyboardKeepTheFocus() {
    KeyboardFixture f;
    f.host()->entryItem(0)->setFocus(Qt::TabFocusReason);
    for (int i = 1; i < 5; ++i) {
      f.press(Qt::Key_Down);
      QCOMPARE(f.host()->selectedIndex(), i);
      QTest::qWait(100);
      QCOMPARE(QGuiApplication::allWindows().size(), 1);
      QCOMPARE(QApplication::activeWindow(), f.window());
      QCOMPARE(f.focus(), f.host()->entryItem(i));
    }
  }

  // With the General page scrolled to its end, Tab into the page goes to its first switch, and
  // the page scrolls back up to it.
  void focusScrollsThePageToTheControl() {
    KeyboardFixture f;
    QScrollBar* bar = f.pageBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    f.host()->exitItem()->setFocus(Qt::TabFocusReason);
    f.press(Qt::Key_Tab);
    QCOMPARE(nameOf(f.focus()), QString("Keystroke"));
    QTRY_VERIFY(shownWhole(f.focus()));
    QVERIFY(bar->value() < bar->maximum());
    // Space works on what shows.
    f.press(Qt::Key_Space);
    QTRY_VERIFY(!f.fakes.cacheState.value().show_keystrokes);
  }

  // The arrow keys walk the template row (choosing each template as a radio group does); the row
  // scrolls so that the focused tile shows whole, up to the last one.
  void focusScrollsTheTemplateRow() {
    KeyboardFixture f;
    f.host()->select(1);
    auto* row = f.host()->currentPage()->findChild<HorizontalList*>();
    QVERIFY(row);
    auto* first = qobject_cast<TemplateTile*>(row->items().front());
    first->setFocus(Qt::TabFocusReason);
    for (std::size_t i = 1; i < row->items().size(); ++i) {
      f.press(Qt::Key_Right);
      QCOMPARE(f.focus(), row->items()[i]);
      QTRY_VERIFY2(shownWhole(f.focus()), qPrintable(nameOf(f.focus())));
      QTRY_COMPARE(QString::fromStdString(f.fakes.cacheState.value().keystroke_theme_name), nameOf(f.focus()));
    }
    QVERIFY(row->offset() > 0);
    // Tab leaves the row for the schemes below.
    f.press(Qt::Key_Tab);
    QVERIFY(qobject_cast<SchemeSwatch*>(f.focus()));
  }

  // Opened by a click, a dialog gives its first button the focus without a ring; opened from the
  // keyboard, with one, and Tab in it keeps it.
  void dialogFocusRingFollowsTheWayItWasOpened_data() {
    QTest::addColumn<bool>("keyboard");
    QTest::newRow("mouse") << false;
    QTest::newRow("keyboard") << true;
  }
  void dialogFocusRingFollowsTheWayItWasOpened() {
    QFETCH(bool, keyboard);
    KeyboardFixture f;
    SidebarItem* exit = f.host()->exitItem();
    if (keyboard) {
      exit->setFocus(Qt::TabFocusReason);
      f.press(Qt::Key_Return);
    } else {
      QTest::mouseClick(exit, Qt::LeftButton, {}, exit->rect().center());
    }
    auto* dialog = f.window()->findChild<ModalDialog*>("exitDialog");
    QVERIFY(dialog);
    DialogButton* cancel = dialog->buttons().first();
    QCOMPARE(f.focus(), cancel);
    QCOMPARE(cancel->focusRingVisible(), keyboard);
    f.press(Qt::Key_Tab);
    QVERIFY(dialog->buttons().last()->focusRingVisible());  // Tab is the keyboard whatever opened it
    f.press(Qt::Key_Escape);
    QTRY_VERIFY(!f.window()->findChild<ModalDialog*>("exitDialog"));
    QCOMPARE(f.focus(), exit);
    QVERIFY(exit->focusRingVisible());  // back from a Tab, with the ring
  }

  // The close button clicked, the window hidden and shown again: the button has the focus back,
  // without a ring. Tabbed to and pressed with Space: with it.
  void closeButtonRingAfterTheWindowComesBack_data() {
    QTest::addColumn<bool>("keyboard");
    QTest::newRow("mouse") << false;
    QTest::newRow("keyboard") << true;
  }
  void closeButtonRingAfterTheWindowComesBack() {
    QFETCH(bool, keyboard);
    KeyboardFixture f;
    auto* close = qobject_cast<Control*>(f.window()->closeButton());
    QVERIFY(close);
    if (keyboard) {
      close->setFocus(Qt::TabFocusReason);
      f.press(Qt::Key_Space);
    } else {
      QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    }
    QTRY_VERIFY(!f.window()->isVisible());
    f.window()->show();
    QApplication::setActiveWindow(f.window());  // as the window manager does when it comes back
    QTRY_COMPARE(f.focus(), close);
    QCOMPARE(close->focusRingVisible(), keyboard);
  }
};

QTEST_MAIN(TestSettingsKeyboard)
#include "test_settings_keyboard.moc"
