// The sideways list of the template tiles: where back and forward go, when the arrows show, how
// the initial index scrolls, and dragging it with the mouse.

#include "settings/widgets/horizontal_list.h"
#include "themed_host.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A tile that counts its taps.
class Tile : public QWidget {
 public:
  Tile() { setFixedSize(290, 120); }
  int taps = 0;

 protected:
  void mouseReleaseEvent(QMouseEvent*) override { ++taps; }
};

struct ListFixture {
  // Seven tiles of 290 with gaps of 10: 2100 wide; in a list 500 wide the range is 0 to 1600.
  explicit ListFixture(int initialIndex = 1, int count = 7) : host(ATheme::light(), {600, 200}) {
    list = new HorizontalList;
    std::vector<QWidget*> items;
    for (int i = 0; i < count; ++i) {
      tiles.push_back(new Tile);
      items.push_back(tiles.back());
    }
    list->setItems(items);
    list->setInitialIndex(initialIndex);
    host.place(list, {10, 10}, {500, HorizontalList::listHeight});
  }
  void hover() {
    QEnterEvent enter(QPointF(100, 60), QPointF(100, 60), QPointF(100, 60));
    QCoreApplication::sendEvent(list, &enter);
  }
  void settleAt(qreal offset) {
    list->jumpTo(offset);
    QTRY_VERIFY(!list->isMoving());
  }
  // A move of the pointer, held down, to a place on the screen (the tile moves while the list scrolls).
  void sendMove(QWidget* target, QPointF global) {
    QMouseEvent move(QEvent::MouseMove, target->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
  }

  ThemedHost host;
  HorizontalList* list;
  std::vector<Tile*> tiles;
};

}  // namespace

class TestHorizontalList : public QObject {
  Q_OBJECT

 private slots:
  void backAndForward_data() {
    QTest::addColumn<qreal>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<qreal>("target");
    QTest::newRow("back from 320 goes to 0, not 20") << 320.0 << false << 0.0;
    QTest::newRow("back from 350 goes to 0") << 350.0 << false << 0.0;
    QTest::newRow("back from 400 goes to 100") << 400.0 << false << 100.0;
    QTest::newRow("back from 1600 goes to 1300") << 1600.0 << false << 1300.0;
    QTest::newRow("forward from 0 goes to 300") << 0.0 << true << 300.0;
    QTest::newRow("forward from 1250 goes to 1550") << 1250.0 << true << 1550.0;
  }
  void backAndForward() {
    QFETCH(qreal, from);
    QFETCH(bool, forward);
    QFETCH(qreal, target);
    ListFixture f;
    QCOMPARE(f.list->maxExtent(), 1600.0);
    f.settleAt(from);
    QCOMPARE(f.list->offset(), from);
    forward ? f.list->forward() : f.list->back();
    QVERIFY(f.list->isMoving());  // animated, not a jump
    QCOMPARE(f.list->targetOffset(), target);
    QTRY_VERIFY(!f.list->isMoving());
    QCOMPARE(f.list->offset(), target);
  }

  void arrowsShowWhileHoveredAtTheirThresholds_data() {
    QTest::addColumn<qreal>("offset");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("forward");
    QTest::newRow("start") << 0.0 << false << true;
    QTest::newRow("300: back not yet") << 300.0 << false << true;
    QTest::newRow("301: back") << 301.0 << true << true;
    QTest::newRow("1299: forward still") << 1299.0 << true << true;
    QTest::newRow("1300: forward gone") << 1300.0 << true << false;
    QTest::newRow("end") << 1600.0 << true << false;
  }
  void arrowsShowWhileHoveredAtTheirThresholds() {
    QFETCH(qreal, offset);
    QFETCH(bool, back);
    QFETCH(bool, forward);
    ListFixture f;
    f.settleAt(offset);
    QVERIFY(!f.list->backButton()->isVisible());  // not hovered: no arrows at all
    QVERIFY(!f.list->forwardButton()->isVisible());
    f.hover();
    QCOMPARE(f.list->backButton()->isVisible(), back);
    QCOMPARE(f.list->forwardButton()->isVisible(), forward);
    QCOMPARE(f.list->backButton()->geometry().topLeft(), QPoint(HorizontalList::arrowInset, HorizontalList::arrowTop));
    QCOMPARE(f.list->forwardButton()->geometry().right(), 500 - HorizontalList::arrowInset - 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(f.list, &leave);
    QVERIFY(!f.list->backButton()->isVisible());
  }

  void arrowButtonsMoveTheList() {
    ListFixture f;
    f.hover();
    QTest::mouseClick(f.list->forwardButton(), Qt::LeftButton);
    QCOMPARE(f.list->targetOffset(), 300.0);
    QTRY_VERIFY(!f.list->isMoving());
    QTest::mouseClick(f.list->forwardButton(), Qt::LeftButton);
    QTRY_VERIFY(!f.list->isMoving());
    QVERIFY(f.list->backButton()->isVisible());  // the arrows follow the scrolling
    QTest::mouseClick(f.list->backButton(), Qt::LeftButton);
    QCOMPARE(f.list->targetOffset(), 300.0);
  }

  void initialIndex_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<qreal>("settled");
    QTest::newRow("0") << 0 << 0.0;
    QTest::newRow("1 stays at 0") << 1 << 0.0;
    QTest::newRow("3 jumps to 900") << 3 << 900.0;
    QTest::newRow("6 jumps past the end and settles on it") << 6 << 1600.0;
  }
  void initialIndex() {
    QFETCH(int, index);
    QFETCH(qreal, settled);
    ListFixture f(index);
    QTRY_COMPARE(f.list->offset(), settled);
    QTRY_VERIFY(!f.list->isMoving());
    QCOMPARE(f.list->offset(), settled);
  }

  void changedIndexAnimates() {
    ListFixture f(0);
    QTest::qWait(0);
    f.list->setInitialIndex(3);
    QVERIFY(f.list->isMoving());
    QCOMPARE(f.list->targetOffset(), 900.0);
    QTRY_VERIFY(!f.list->isMoving());
    f.list->setInitialIndex(1);  // index 1 leaves the list where it is
    QVERIFY(!f.list->isMoving());
    QCOMPARE(f.list->offset(), 900.0);
    f.list->setInitialIndex(1);
    QVERIFY(!f.list->isMoving());
  }

  void mouseDragScrollsWithoutTapping() {
    ListFixture f;
    Tile* tile = f.tiles[1];
    const QPoint start(100, 60);
    const QPointF global = tile->mapToGlobal(QPointF(start));
    QTest::mousePress(tile, Qt::LeftButton, {}, start);
    for (int dx = 10; dx <= 200; dx += 10) f.sendMove(tile, global - QPointF(dx, 0));
    QCOMPARE(f.list->offset(), 200.0);
    QTest::mouseRelease(tile, Qt::LeftButton, {}, tile->mapFromGlobal(global - QPointF(200, 0)).toPoint());
    QCOMPARE(tile->taps, 0);  // a drag is not a tap
    // A plain click still taps.
    QTest::mouseClick(tile, Qt::LeftButton, {}, start);
    QCOMPARE(tile->taps, 1);
  }

  void draggedPastTheEndSpringsBack() {
    ListFixture f;
    Tile* tile = f.tiles[0];
    const QPoint start(100, 60);
    const QPointF global = tile->mapToGlobal(QPointF(start));
    QTest::mousePress(tile, Qt::LeftButton, {}, start);
    for (int dx = 10; dx <= 120; dx += 10) f.sendMove(tile, global + QPointF(dx, 0));
    QVERIFY(f.list->offset() < 0);             // it gives way past the start…
    QVERIFY(f.list->offset() > -120);          // …but less than the pointer moved
    QTest::mouseRelease(tile, Qt::LeftButton, {}, tile->mapFromGlobal(global + QPointF(120, 0)).toPoint());
    QTRY_COMPARE(f.list->offset(), 0.0);       // and springs back
  }

  void wheelScrollsInsideTheRange() {
    ListFixture f;
    QWheelEvent down(QPointF(100, 60), f.list->mapToGlobal(QPointF(100, 60)), QPoint(), QPoint(0, -240),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(f.list, &down);
    QCOMPARE(f.list->offset(), 120.0);
    QWheelEvent up(QPointF(100, 60), f.list->mapToGlobal(QPointF(100, 60)), QPoint(), QPoint(0, 2400), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(f.list, &up);
    QCOMPARE(f.list->offset(), 0.0);
  }

  void wheelAtAnEndIsLeftToThePage() {
    ListFixture f;
    // Whether the row took the wheel; one it leaves goes on to the page around it.
    auto wheel = [&](int angle) {
      QWheelEvent event(QPointF(100, 60), f.list->mapToGlobal(QPointF(100, 60)), QPoint(), QPoint(0, angle),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(f.list, &event);
      return event.isAccepted();
    };
    QVERIFY(!wheel(120));  // at the start, up
    QCOMPARE(f.list->offset(), 0.0);
    QVERIFY(wheel(-240));
    QCOMPARE(f.list->offset(), 120.0);
    QVERIFY(wheel(-24000));  // to the end
    QCOMPARE(f.list->offset(), f.list->maxExtent());
    QVERIFY(!wheel(-120));  // at the end, down
    QCOMPARE(f.list->offset(), f.list->maxExtent());
    QVERIFY(wheel(120));
  }
};

QTEST_MAIN(TestHorizontalList)
#include "test_horizontal_list.moc"
