#include "settings/widgets/control.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include "fonts/app_fonts.h"
#include "settings/widgets/control_accessibility.h"

// --- ControlCues --------------------------------------------------------------------------------

bool ControlCues::focusRingVisible() const { return keyboard_ && self_->hasFocus(); }

void ControlCues::setKeyboard(bool keyboard) {
  if (keyboard == keyboard_) return;
  keyboard_ = keyboard;
  self_->update();
}

void ControlCues::follow(const QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn:
      switch (static_cast<const QFocusEvent*>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
          setKeyboard(true);
          break;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
          break;  // the focus comes back to where it was, as it was
        default:
          setKeyboard(false);
      }
      self_->update();
      break;
    case QEvent::FocusOut: {
      const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) setKeyboard(false);
      self_->update();
      break;
    }
    case QEvent::KeyPress:
      if (self_->hasFocus()) setKeyboard(true);
      break;
    case QEvent::MouseButtonPress:
      setKeyboard(false);
      break;
    case QEvent::Enter:
    case QEvent::Leave:
      hovered_ = event->type() == QEvent::Enter;
      self_->update();
      break;
    default:
      break;
  }
}

void ControlCues::paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius, bool onAccent) const {
  if (!focusRingVisible()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(onAccent ? QColor(Qt::white) : accentColor, 2));
  painter.setBrush(Qt::NoBrush);
  const qreal inset = onAccent ? 3 : 1;
  painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), std::max<qreal>(0, radius - inset + 1),
                          std::max<qreal>(0, radius - inset + 1));
  painter.restore();
}

bool showsKeyboardFocus(const QWidget* widget) {
  const auto* focus = dynamic_cast<const ControlCues*>(widget);
  return focus && focus->focusRingVisible();
}

void handFocus(QWidget* to, const QWidget* from) {
  if (to) to->setFocus(showsKeyboardFocus(from) ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

// --- Control ------------------------------------------------------------------------------------

Control::Control(QWidget* parent) : QAbstractButton(parent), ControlCues(this) {
  installControlAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  // Laid out as a plain widget, not as a push button.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  connect(this, &QAbstractButton::toggled, this, [this] {
    if (autoExclusive()) keepOneTabStop();
    if (accessibleRole() == QAccessible::PageTab) {
      // A page tab is selected rather than checked.
      QAccessible::State changed;
      changed.selected = true;
      QAccessibleStateChangeEvent event(this, changed);
      QAccessible::updateAccessibility(&event);
    }
    update();
  });
}

QAccessible::Role Control::accessibleRole() const {
  if (roleSet_) return role_;
  if (isCheckable()) return autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
  return QAccessible::Button;
}

void Control::setAccessibleRole(QAccessible::Role role) {
  role_ = role;
  roleSet_ = true;
}

void Control::setSelected(bool selected) {
  if (selected != isChecked()) {
    if (!selected && autoExclusive()) {
      setAutoExclusive(false);
      setChecked(false);
      setAutoExclusive(true);
    } else {
      setChecked(selected);
    }
  }
  if (autoExclusive()) keepOneTabStop();
}

void Control::keepOneTabStop() {
  QWidget* parent = parentWidget();
  if (!parent) return;
  QList<Control*> group;
  for (QObject* child : parent->children())
    if (auto* c = qobject_cast<Control*>(child); c && c->isCheckable() && c->autoExclusive()) group.append(c);
  if (group.isEmpty()) return;
  Control* stop = group.first();
  for (Control* c : group)
    if (c->isChecked()) stop = c;
  for (Control* c : group)
    c->setFocusPolicy(c == stop ? Qt::FocusPolicy(c->focusPolicy() | Qt::TabFocus)
                                : Qt::FocusPolicy(c->focusPolicy() & ~Qt::TabFocus));
}

bool Control::event(QEvent* event) {
  follow(event);
  return QAbstractButton::event(event);
}

void Control::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

// --- ValueControl -------------------------------------------------------------------------------

ValueControl::ValueControl(QWidget* parent) : QWidget(parent), ControlCues(this) {
  installControlAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
}

bool ValueControl::event(QEvent* event) {
  follow(event);
  return QWidget::event(event);
}

void ValueControl::announceValue() {
  if (const auto range = accessibleRange()) {
    QAccessibleValueChangeEvent event(this, range->value);
    QAccessible::updateAccessibility(&event);
  }
}

void paintIcon(QPainter& painter, const QRectF& rect, std::string_view name, qreal pixelSize, const QColor& color) {
  const app_fonts::Glyph glyph = app_fonts::materialGlyph(name);
  if (!glyph.valid()) return;
  QFont font = app_fonts::material(pixelSize);
  painter.save();
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(rect, Qt::AlignCenter, glyph.text);
  painter.restore();
}
