#include "settings/widgets/horizontal_list.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
constexpr int springBackMs = 300;
// How much of a drag past an end the list follows.
constexpr qreal overscrollResistance = 0.5;
}  // namespace

// --- ListArrow --------------------------------------------------------------------------------

ListArrow::ListArrow(bool forward, QWidget* parent) : Control(parent), forward_(forward) {
  setObjectName(forward ? QStringLiteral("listForward") : QStringLiteral("listBack"));
  setAccessibleName(forward ? QStringLiteral("Scroll forward") : QStringLiteral("Scroll back"));
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

void ListArrow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ATheme& t = theme();
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(t.borderColor, 1));
  p.setBrush(isHovered() ? t.tileColor : t.surfaceColor);
  p.drawEllipse(box);
  paintIcon(p, box, forward_ ? "arrow_forward_ios" : "arrow_back_ios", 12, t.primaryTextColor);
  paintFocusRing(p, QRectF(rect()), height() / 2.0);
}

// --- HorizontalList ---------------------------------------------------------------------------

HorizontalList::HorizontalList(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("horizontalList"));
  setAttribute(Qt::WA_Hover);
  setFixedHeight(listHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  content_ = new QWidget(this);
  content_->setObjectName(QStringLiteral("horizontalListContent"));
  content_->installEventFilter(this);
  back_ = new ListArrow(false, this);
  forward_ = new ListArrow(true, this);
  back_->hide();
  forward_->hide();
  // Pointer aids: the keyboard scrolls the row by moving the focus along its tiles.
  back_->setFocusPolicy(Qt::NoFocus);
  forward_->setFocusPolicy(Qt::NoFocus);
  connect(back_, &ListArrow::clicked, this, &HorizontalList::back);
  connect(forward_, &ListArrow::clicked, this, &HorizontalList::forward);

  move_ = new QVariantAnimation(this);
  connect(move_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setOffset(v.toReal()); });
  connect(move_, &QVariantAnimation::finished, this, [this] {
    setOffset(moveTarget_);
    settle();
  });
}

void HorizontalList::setItems(const std::vector<QWidget*>& items) {
  for (QWidget* old : items_) old->deleteLater();
  items_ = items;
  for (QWidget* item : items_) {
    item->setParent(content_);
    watch(item);
    item->show();
  }
  layoutItems();
}

void HorizontalList::watch(QWidget* widget) {
  widget->installEventFilter(this);
  for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

void HorizontalList::layoutItems() {
  int x = 0;
  for (QWidget* item : items_) {
    const QSize size = item->size().isValid() && !item->size().isEmpty() ? item->size() : item->sizeHint();
    item->setGeometry(x, std::max(0, (listHeight - size.height()) / 2), size.width(), size.height());
    x += size.width() + itemGap;  // each tile keeps a gap to its right neighbour
  }
  content_->setGeometry(-qRound(offset_), 0, std::max(x, 1), listHeight);
  back_->move(arrowInset, arrowTop);
  forward_->move(width() - arrowInset - forward_->width(), arrowTop);
  back_->raise();
  forward_->raise();
  updateArrows();
}

qreal HorizontalList::maxExtent() const { return std::max<qreal>(0, content_->width() - width()); }

qreal HorizontalList::targetOffset() const { return isMoving() ? moveTarget_ : offset_; }

bool HorizontalList::isMoving() const { return move_->state() == QAbstractAnimation::Running; }

QSize HorizontalList::sizeHint() const { return {content_->width(), listHeight}; }

void HorizontalList::setOffset(qreal offset) {
  offset_ = offset;
  content_->move(-qRound(offset_), 0);
  updateArrows();
}

void HorizontalList::jumpTo(qreal offset) {
  move_->stop();
  setOffset(offset);
  settle();
}

void HorizontalList::animateTo(qreal offset) {
  move_->stop();
  moveTarget_ = offset;
  move_->setDuration(moveMs);
  move_->setEasingCurve(QEasingCurve::Linear);
  move_->setStartValue(offset_);
  move_->setEndValue(offset);
  move_->start();
}

// Past an end (after a drag, a jump or a move beyond the content), spring back to it.
void HorizontalList::settle() {
  const qreal inside = std::clamp(offset_, 0.0, maxExtent());
  if (inside == offset_) return;
  moveTarget_ = inside;
  move_->setDuration(springBackMs);
  move_->setEasingCurve(QEasingCurve::OutCubic);
  move_->setStartValue(offset_);
  move_->setEndValue(inside);
  move_->start();
}

bool HorizontalList::backVisible() const { return offset_ > step; }

bool HorizontalList::forwardVisible() const { return offset_ + step < maxExtent(); }

void HorizontalList::updateArrows() {
  back_->setVisible(hovered_ && backVisible());
  forward_->setVisible(hovered_ && forwardVisible());
}

void HorizontalList::back() { animateTo(offset_ > 350 ? offset_ - step : 0); }

void HorizontalList::forward() { animateTo(offset_ + step); }

void HorizontalList::setInitialIndex(int index) {
  if (index == initialIndex_) return;
  initialIndex_ = index;
  if (shownOnce_ && index != 1) animateTo(index * step);
}

void HorizontalList::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  if (initialIndex_ == 1) return;
  // After the first layout, so that the scroll range is known.
  QTimer::singleShot(0, this, [this] { jumpTo(initialIndex_ * step); });
}

void HorizontalList::resizeEvent(QResizeEvent*) { layoutItems(); }

void HorizontalList::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  updateArrows();
  QWidget::enterEvent(event);
}

void HorizontalList::leaveEvent(QEvent* event) {
  hovered_ = false;
  updateArrows();
  QWidget::leaveEvent(event);
}

void HorizontalList::wheelEvent(QWheelEvent* event) {
  const QPoint pixels = event->pixelDelta();
  const QPoint angle = event->angleDelta();
  qreal delta = 0;
  if (!pixels.isNull())
    delta = std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y();
  else
    delta = (std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y()) / 2.0;
  const qreal target = std::clamp(offset_ - delta, 0.0, std::max(0.0, maxExtent()));
  // At either end (or with nothing to scroll) the wheel belongs to the page around the row.
  if (delta == 0 || target == offset_) return event->ignore();
  move_->stop();
  setOffset(target);
  event->accept();
}

bool HorizontalList::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
    reveal(widget);
  return dragEvent(widget, event);
}

QWidget* HorizontalList::itemOf(QWidget* widget) const {
  while (widget && widget->parentWidget() != content_) widget = widget->parentWidget();
  return widget;
}

void HorizontalList::reveal(QWidget* widget) {
  QWidget* item = itemOf(widget);
  if (!item) return;
  const qreal start = targetOffset();
  qreal to = start;
  if (item->x() < start)
    to = item->x();
  else if (item->geometry().right() + 1 > start + width())
    to = item->geometry().right() + 1 - width();
  to = std::clamp(to, 0.0, maxExtent());
  if (to != start) animateTo(to);
}

bool HorizontalList::dragEvent(QWidget* widget, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) return false;
      pressed_ = true;
      dragging_ = false;
      pressAt_ = e->globalPosition();
      move_->stop();
      pressOffset_ = offset_;
      return false;  // the tile still sees its press
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (!pressed_ || !e->buttons().testFlag(Qt::LeftButton)) return false;
      const qreal delta = e->globalPosition().x() - pressAt_.x();
      if (!dragging_ && std::abs(delta) < QApplication::startDragDistance()) return false;
      if (!dragging_) {
        // A drag is not a press of the tile it started on.
        if (auto* button = qobject_cast<QAbstractButton*>(itemOf(widget))) button->setDown(false);
      }
      dragging_ = true;
      const qreal raw = pressOffset_ - delta;
      const qreal max = maxExtent();
      const qreal shown = raw < 0     ? raw * overscrollResistance
                          : raw > max ? max + (raw - max) * overscrollResistance
                                      : raw;
      setOffset(shown);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton || !pressed_) return false;
      pressed_ = false;
      if (!dragging_) return false;
      dragging_ = false;
      settle();
      return true;  // a drag is not a tap
    }
    case QEvent::ChildAdded: {
      auto* child = static_cast<QChildEvent*>(event)->child();
      if (child->isWidgetType()) child->installEventFilter(this);
      return false;
    }
    default:
      return false;
  }
}
