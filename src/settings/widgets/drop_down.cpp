#include "settings/widgets/drop_down.h"

#include "settings/widgets/control_accessibility.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {
constexpr int arrowBox = 28;

bool onlyBrowses(const QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    case Qt::Key_Down:
      return !(event->modifiers() & Qt::AltModifier);  // Alt+Down opens the list
    case Qt::Key_Space:
      return false;  // opens the list
    default:
      return !event->text().isEmpty() && event->text().at(0).isPrint() &&
             !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  }
}

QString rgba(const QColor& c) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}
}  // namespace

DropDown::DropDown(QWidget* parent) : QComboBox(parent), ControlCues(this) {
  installControlAccessibility();
  setFont(windowFont(14));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
  view()->setFont(windowFont(14));
  connect(this, &QComboBox::currentIndexChanged, this, [this](int index) { chosen_ = index; });
  connect(this, &QComboBox::activated, this, [this](int index) { chosen_ = index; });
  restyle();
}

void DropDown::restyle() {
  const ATheme& t = AThemeProvider::of(this);
  if (styled_ && styledDark_ == t.isDark()) return;
  styled_ = true;
  styledDark_ = t.isDark();
  const QColor hover = t.isDark() ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 12);
  setStyleSheet(QStringLiteral(
                    "QComboBox { background: transparent; border: none; border-radius: 8px; color: %1;"
                    " padding: 6px %6px 6px 8px; }"
                    "QComboBox:hover { background: %5; }"
                    "QComboBox::drop-down { border: none; width: %6px; }"
                    "QComboBox::down-arrow { image: none; }"
                    "QComboBox QAbstractItemView { background: %2; color: %1; border: 0.5px solid %3;"
                    " border-radius: 12px; padding: 4px; outline: 0; selection-background-color: %4;"
                    " selection-color: white; }"
                    "QComboBox QAbstractItemView::item { min-height: 30px; padding: 0 8px; border-radius: 8px; }")
                    .arg(rgba(t.primaryTextColor), rgba(t.tileColor), rgba(t.borderColor), rgba(accentColor),
                         rgba(hover))
                    .arg(arrowBox));
}

bool DropDown::event(QEvent* event) {
  follow(event);
  return QComboBox::event(event);
}

void DropDown::keyPressEvent(QKeyEvent* event) {
  if (!view()->isVisible()) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex() >= 0) {
      emit activated(currentIndex());
      return;
    }
    if (onlyBrowses(event)) {
      // Moves the entry shown, without reporting a choice (nor a change of the chosen entry).
      const QSignalBlocker quiet(this);
      QComboBox::keyPressEvent(event);
      return;
    }
  }
  QComboBox::keyPressEvent(event);
}

void DropDown::focusOutEvent(QFocusEvent* event) {
  // Left without a choice: the chosen entry shows again.
  if (event->reason() != Qt::PopupFocusReason && currentIndex() != chosen_) {
    const QSignalBlocker quiet(this);
    setCurrentIndex(chosen_);
  }
  QComboBox::focusOutEvent(event);
}

void DropDown::changeEvent(QEvent* event) {
  // The provider recolours the window through its palette; the style sheet follows it.
  if (event->type() == QEvent::PaletteChange) restyle();
  QComboBox::changeEvent(event);
}

void DropDown::wheelEvent(QWheelEvent* event) { event->ignore(); }

void DropDown::showEvent(QShowEvent* event) {
  // Built before it was placed in the window, it learns the window's colours when it first shows.
  restyle();
  QComboBox::showEvent(event);
}

void DropDown::paintEvent(QPaintEvent* event) {
  // A widget with a style sheet keeps its own palette, so a theme change may reach it only as the
  // repaint that the provider asks of every widget.
  const ATheme& t = AThemeProvider::of(this);
  if (styledDark_ != t.isDark()) QMetaObject::invokeMethod(this, &DropDown::restyle, Qt::QueuedConnection);
  QComboBox::paintEvent(event);
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  paintIcon(p, QRectF(width() - arrowBox, 0, arrowBox, height()), "arrow_drop_down", 22, t.primaryTextColor);
  paintFocusRing(p, QRectF(rect()), 8);
}
