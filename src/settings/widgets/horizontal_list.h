#pragma once
// A row of tiles, 130 pixels high, that scrolls sideways: by the wheel, and by dragging with the
// mouse (a drag does not tap the tile it started on). Dragged past either end it gives way and
// springs back when let go. While the pointer is over it, round arrow buttons 55 pixels below its
// top move it by 300 pixels: back (to 0 unless it is further than 350) when it is further than
// 300, forward while more than 300 remain. Moves take 200 ms, linear.
//
// The initial index scrolls its tile into view: 300 pixels per index, at once when the list is
// first shown, animated when it changes later; index 1 stays where it is. A tile that takes the
// focus from the keyboard is scrolled into view as well.

#include "settings/widgets/control.h"

#include <QPointer>

#include <vector>

class QVariantAnimation;
class QHBoxLayout;

// A round arrow button over the list.
class ListArrow : public Control {
  Q_OBJECT
 public:
  ListArrow(bool forward, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {28, 28}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool forward_;
};

class HorizontalList : public QWidget {
  Q_OBJECT
 public:
  static constexpr int listHeight = 130;
  static constexpr qreal step = 300;
  static constexpr int arrowTop = 55;
  static constexpr int arrowInset = 6;
  static constexpr int moveMs = 200;
  static constexpr int itemGap = 10;

  explicit HorizontalList(QWidget* parent = nullptr);

  // The tiles, left to right; the list owns them. Each keeps its own size.
  void setItems(const std::vector<QWidget*>& items);
  const std::vector<QWidget*>& items() const { return items_; }
  void setInitialIndex(int index);
  int initialIndex() const { return initialIndex_; }

  // The scroll offset (outside 0 … maxExtent only while dragged past an end or springing back).
  qreal offset() const { return offset_; }
  qreal maxExtent() const;
  // Where the running move ends (the offset when nothing moves).
  qreal targetOffset() const;
  bool isMoving() const;
  void jumpTo(qreal offset);
  void animateTo(qreal offset);

  bool backVisible() const;
  bool forwardVisible() const;
  ListArrow* backButton() const { return back_; }
  ListArrow* forwardButton() const { return forward_; }
  void back();
  void forward();

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setOffset(qreal offset);
  void layoutItems();
  void updateArrows();
  void settle();
  void watch(QWidget* widget);
  bool dragEvent(QWidget* widget, QEvent* event);
  // The tile that holds `widget`, or null.
  QWidget* itemOf(QWidget* widget) const;
  // Moves the row so that the tile holding `widget` shows whole.
  void reveal(QWidget* widget);

  std::vector<QWidget*> items_;
  QWidget* content_;
  ListArrow* back_;
  ListArrow* forward_;
  QVariantAnimation* move_;
  qreal offset_ = 0;
  qreal moveTarget_ = 0;
  int initialIndex_ = 1;
  bool shownOnce_ = false;
  bool hovered_ = false;
  // Dragging: where the press was, the offset then, and whether it moved far enough to be a drag.
  bool pressed_ = false;
  bool dragging_ = false;
  QPointF pressAt_;
  qreal pressOffset_ = 0;
};
