#include "settings/settings_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include "settings/exit_dialog.h"
#include "settings/widgets/control.h"
#include "settings/widgets/focus_chain.h"
#include "settings/widgets/modal_dialog.h"

namespace {

constexpr int revealMargin = 12;  // room above and below a control scrolled into view, for its ring

// Scrolls `scroll` up or down just enough to show `widget` whole (its top, if it is taller than
// the view). Only up and down: a control that a row of its own scrolls sideways is that row's.
void revealIn(QScrollArea* scroll, const QWidget* widget) {
  const QRect r(widget->mapTo(scroll->widget(), QPoint(0, 0)), widget->size());
  QScrollBar* bar = scroll->verticalScrollBar();
  const int view = scroll->viewport()->height();
  if (r.top() - revealMargin < bar->value())
    bar->setValue(r.top() - revealMargin);
  else if (r.bottom() + revealMargin >= bar->value() + view)
    bar->setValue(std::min(r.top() - revealMargin, r.bottom() + revealMargin - view + 1));
}

// Moves or resizes the window: through the window manager when it can, else by following the
// pointer (edges == 0 means move).
class FrameGrip : public QWidget {
 public:
  FrameGrip(Qt::Edges edges, QWidget* window) : QWidget(window), edges_(edges) {
    setAttribute(Qt::WA_NoSystemBackground);
    if (edges == Qt::Edges()) return;
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
      const bool main = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
      setCursor(main ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else {
      setCursor(horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    }
  }
  Qt::Edges edges() const { return edges_; }

 protected:
  // The move or resize starts only once the pointer has travelled with the button held. A quick
  // click (as tap-to-click touchpads send, press and release at once) would otherwise hand the
  // window manager a move after the button is already up, and it would keep the window glued to
  // the pointer, and the keyboard grabbed, until the next click.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    manual_ = false;
    pressGlobal_ = event->globalPosition().toPoint();
    startGeometry_ = window()->geometry();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (pressed_ && !manual_) {
      if (!(event->buttons() & Qt::LeftButton)) {
        pressed_ = false;
        return;
      }
      if ((event->globalPosition().toPoint() - pressGlobal_).manhattanLength() < QApplication::startDragDistance())
        return;
      QWindow* handle = window()->windowHandle();
      const bool native =
          handle && (edges_ == Qt::Edges() ? handle->startSystemMove() : handle->startSystemResize(edges_));
      pressed_ = false;
      manual_ = !native;
    }
    if (manual_) follow(event->globalPosition().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent*) override { pressed_ = manual_ = false; }

 private:
  // Moves or resizes the window as the pointer went from the press to `global`.
  void follow(QPoint global) {
    const QPoint d = global - pressGlobal_;
    QRect g = startGeometry_;
    if (edges_ == Qt::Edges()) {
      g.moveTopLeft(g.topLeft() + d);
    } else {
      const QSize min = window()->minimumSize();
      if (edges_ & Qt::LeftEdge) g.setLeft(std::min(g.left() + d.x(), g.right() - min.width() + 1));
      if (edges_ & Qt::RightEdge) g.setRight(std::max(g.right() + d.x(), g.left() + min.width() - 1));
      if (edges_ & Qt::TopEdge) g.setTop(std::min(g.top() + d.y(), g.bottom() - min.height() + 1));
      if (edges_ & Qt::BottomEdge) g.setBottom(std::max(g.bottom() + d.y(), g.top() + min.height() - 1));
    }
    window()->setGeometry(g);
  }

  Qt::Edges edges_;
  bool pressed_ = false;
  bool manual_ = false;
  QPoint pressGlobal_;
  QRect startGeometry_;
};

// The close icon, 18 pixels, in the secondary text colour.
class CloseButton : public Control {
 public:
  explicit CloseButton(QWidget* parent) : Control(parent) {
    setObjectName(QStringLiteral("closeButton"));
    setAccessibleName(QStringLiteral("Close"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(18, 18);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ATheme& t = theme();
    paintIcon(p, QRectF(rect()), "close", 18, isHovered() ? t.primaryTextColor : t.secondaryTextColor);
    paintFocusRing(p, QRectF(rect()), 9);
  }
};

}  // namespace

SettingsWindow::SettingsWindow(SettingsWindowDeps deps, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("SettingsWindow"));
  setWindowTitle(QStringLiteral("Tappora"));
  setAttribute(Qt::WA_TranslucentBackground);
  setMinimumSize(700, 600);
  setFont(windowFont(14));
  provider_ = new AThemeProvider(this, deps_.themeSignal);

  host_ = new SettingsPage(deps_.logoPath, std::move(deps_.pages), this);
  connect(host_, &SettingsPage::exitRequested, this, &SettingsWindow::openExitDialog);

  strip_ = new FrameGrip(Qt::Edges(), this);
  strip_->setObjectName(QStringLiteral("dragStrip"));
  for (Qt::Edges edges : {Qt::Edges(Qt::TopEdge), Qt::Edges(Qt::BottomEdge), Qt::Edges(Qt::LeftEdge),
                          Qt::Edges(Qt::RightEdge), Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
                          Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge})
    handles_.push_back(new FrameGrip(edges, this));
  auto* close = new CloseButton(this);
  connect(close, &QAbstractButton::clicked, this, &SettingsWindow::hideOrMinimise);
  close_ = close;
  qApp->installEventFilter(this);
  shape_ = createWindowShape(this);
  connect(shape_.get(), &WindowShape::activeChanged, this, [this](bool cut) {
    if (cut) cutToOutline();
  });
  resize(700, 670);
}

ModalDialog* SettingsWindow::openExitDialog() { return ::openExitDialog(this, deps_.exitApp); }

void SettingsWindow::hideOrMinimise() {
  if (!deps_.trayAvailable || deps_.trayAvailable())
    hide();
  else
    showMinimized();
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  hideOrMinimise();
}

void SettingsWindow::keyPressEvent(QKeyEvent* event) {
  // What no control or dialog took: Escape and Control+W put the window away, as its close button.
  if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Close)) return hideOrMinimise();
  QWidget::keyPressEvent(event);
}

bool SettingsWindow::focusNextPrevChild(bool next) {
  QList<QWidget*> chain = host_->tabChain();
  if (close_->isVisible()) chain.append(close_);
  return moveFocusAlong(chain, next);
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Once what is waiting to be laid out is (a panel just opened, a page just built).
    if (widget && widget->window() == this)
      QMetaObject::invokeMethod(
          this,
          [widget = QPointer<QWidget>(widget)] {
            if (!widget || !widget->hasFocus()) return;
            for (QWidget* a = widget->parentWidget(); a; a = a->parentWidget())
              if (auto* scroll = qobject_cast<QScrollArea*>(a);
                  scroll && scroll->widget() && scroll->widget()->isAncestorOf(widget))
                revealIn(scroll, widget);
          },
          Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

void SettingsWindow::resizeEvent(QResizeEvent*) {
  placeOverlays();
  cutToOutline();
}

void SettingsWindow::cutToOutline() {
  if (!shape_->active()) return;
  // The outer edge of the border, drawn as it is painted, at the window's device pixels.
  const qreal dpr = devicePixelRatioF();
  QImage outline(QSizeF(QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
  outline.fill(Qt::transparent);
  {
    QPainter p(&outline);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(dpr, dpr);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), borderRadius, borderRadius);
    p.fillPath(path, Qt::black);
  }
  shape_->setOutline(opaqueRegion(outline, outline.rect()));
}

void SettingsWindow::placeOverlays() {
  const int w = width(), h = height(), e = handleWidth;
  host_->setGeometry(rect().adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth));
  strip_->setGeometry(0, 0, w, dragStripHeight);
  strip_->raise();
  for (QWidget* widget : handles_) {
    const Qt::Edges edges = static_cast<FrameGrip*>(widget)->edges();
    const int x = edges & Qt::LeftEdge ? 0 : edges & Qt::RightEdge ? w - e : e;
    const int y = edges & Qt::TopEdge ? 0 : edges & Qt::BottomEdge ? h - e : e;
    const int hw = edges & (Qt::LeftEdge | Qt::RightEdge) ? e : w - 2 * e;
    const int hh = edges & (Qt::TopEdge | Qt::BottomEdge) ? e : h - 2 * e;
    widget->setGeometry(x, y, hw, hh);
    widget->raise();
  }
  close_->move(w - 10 - close_->width(), 10);
  close_->raise();
}

void SettingsWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ATheme& t = provider_->theme();
  const qreal half = borderWidth / 2.0;
  p.setPen(QPen(t.borderColor, borderWidth));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), borderRadius - half, borderRadius - half);
}
