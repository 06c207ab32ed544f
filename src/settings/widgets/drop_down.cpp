#include "settings/widgets/drop_down.h"

#include "platform/window_shape.h"
#include "settings/widgets/control_accessibility.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {
constexpr int arrowBox = 28;
constexpr qreal menuRadius = 12;
constexpr int entryHeight = 32;

QString rgba(const QColor& c) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QColor shade(const ATheme& t) { return t.isDark() ? QColor(255, 255, 255, 22) : QColor(0, 0, 0, 16); }

// An entry of the open list: the one the drop-down shows in the accent colour with white text, the
// one under the pointer or the keys shaded, the others plain.
class EntryDelegate : public QStyledItemDelegate {
 public:
  explicit EntryDelegate(DropDown* box) : QStyledItemDelegate(box), box_(box) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width() + 16, entryHeight};
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const ATheme& t = AThemeProvider::of(box_);
    const bool shown = index.row() == box_->currentIndex();
    const bool hot = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(option.rect).adjusted(4, 1, -4, -1);
    p->setPen(Qt::NoPen);
    if (shown) {
      p->setBrush(hot ? accentColor.lighter(112) : accentColor);
      p->drawRoundedRect(r, 8, 8);
    } else if (hot) {
      p->setBrush(shade(t));
      p->drawRoundedRect(r, 8, 8);
    }
    p->setPen(shown ? QColor(Qt::white) : t.primaryTextColor);
    p->setFont(box_->view()->font());
    p->drawText(r.adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
    p->restore();
  }

 private:
  DropDown* box_;
};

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

}  // namespace

DropDown::DropDown(QWidget* parent) : QComboBox(parent), ControlCues(this) {
  installControlAccessibility();
  setFont(windowFont(14));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
  view()->setFont(windowFont(14));
  view()->setItemDelegate(new EntryDelegate(this));
  view()->setMouseTracking(true);
  // The list's own window: no frame of its own, rounded by what the view paints.
  QWidget* popup = view()->window();
  popup->setWindowFlag(Qt::FramelessWindowHint);
  popup->setWindowFlag(Qt::NoDropShadowWindowHint);
  popup->setAttribute(Qt::WA_TranslucentBackground);
  popup->installEventFilter(this);
  connect(this, &QComboBox::currentIndexChanged, this, [this](int index) { chosen_ = index; });
  connect(this, &QComboBox::activated, this, [this](int index) { chosen_ = index; });
  restyle();
}

DropDown::~DropDown() = default;

void DropDown::restyle() {
  const ATheme& t = AThemeProvider::of(this);
  if (styled_ && styledDark_ == t.isDark()) return;
  styled_ = true;
  styledDark_ = t.isDark();
  setStyleSheet(QStringLiteral(
                    "QComboBox { background: transparent; border: none; border-radius: 8px; color: %1;"
                    " padding: 6px %3px 6px 8px; }"
                    "QComboBox:hover { background: %2; }"
                    "QComboBox::drop-down { border: none; width: %3px; }"
                    "QComboBox::down-arrow { image: none; }"
                    "QComboBox QAbstractItemView { background: transparent; color: %1; border: none;"
                    " padding: 4px; outline: 0; }")
                    .arg(rgba(t.primaryTextColor), rgba(shade(t)))
                    .arg(arrowBox));
}

void DropDown::showPopup() {
  restyle();
  QComboBox::showPopup();
}

bool DropDown::eventFilter(QObject* watched, QEvent* event) {
  QWidget* popup = view()->window();
  if (watched == popup && event->type() == QEvent::Paint) {
    // The menu: the tile colour inside a thin border, rounded; nothing around it.
    QPainter p(popup);
    p.setRenderHint(QPainter::Antialiasing);
    const ATheme& t = AThemeProvider::of(this);
    p.setPen(QPen(t.borderColor, 1));
    p.setBrush(t.tileColor);
    p.drawRoundedRect(QRectF(popup->rect()).adjusted(0.5, 0.5, -0.5, -0.5), menuRadius, menuRadius);
    return true;
  }
  if (watched == popup && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) {
    // Where no compositor blends the corners, the list's window is cut to its rounded outline.
    if (!popupShape_) popupShape_ = createWindowShape(popup);
    QPainterPath outline;
    const qreal ratio = popup->devicePixelRatioF();
    outline.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(popup->size()) * ratio), menuRadius * ratio,
                           menuRadius * ratio);
    popupShape_->setOutline(QRegion(outline.toFillPolygon().toPolygon()));
  }
  return QComboBox::eventFilter(watched, event);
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
