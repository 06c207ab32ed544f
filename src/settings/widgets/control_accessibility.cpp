#include "settings/widgets/control_accessibility.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QScreen>
#include <QTextDocument>

#include "settings/widgets/control.h"

namespace {

// A widget's interface that reports its place in the screen's pixels.
class ScreenWidgetAccessible : public QAccessibleWidget {
 public:
  using QAccessibleWidget::QAccessibleWidget;
  QRect rect() const override { return toScreenPixels(widget(), QAccessibleWidget::rect()); }
};

// A button of ours: its role (check box, radio button, page tab, button, link, or a plain group
// for a card that is no button), checked or selected state, and its press or toggle action.
class ControlAccessible : public ScreenWidgetAccessible {
 public:
  explicit ControlAccessible(Control* control) : ScreenWidgetAccessible(control) {}

  Control* control() const { return static_cast<Control*>(object()); }
  bool pressable() const {
    const QAccessible::Role r = role();
    return r != QAccessible::Grouping && r != QAccessible::StaticText && r != QAccessible::Graphic;
  }

  QAccessible::Role role() const override { return control()->accessibleRole(); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && control()->accessibleName().isEmpty()) return control()->text();
    return ScreenWidgetAccessible::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = ScreenWidgetAccessible::state();
    Control* c = control();
    if (c->isCheckable()) {
      if (role() == QAccessible::PageTab) {
        s.selectable = true;
        s.selected = c->isChecked();
      } else {
        s.checkable = true;
        s.checked = c->isChecked();
      }
    }
    s.pressed = c->isDown();
    c->addAccessibleState(s);
    return s;
  }

  QStringList actionNames() const override {
    QStringList names;
    if (pressable() && control()->isEnabled())
      names << (role() == QAccessible::CheckBox ? toggleAction() : pressAction());
    return names + ScreenWidgetAccessible::actionNames();
  }
  void doAction(const QString& action) override {
    if ((action == pressAction() || action == toggleAction()) && pressable() && control()->isEnabled())
      control()->click();
    else
      ScreenWidgetAccessible::doAction(action);
  }
  QStringList keyBindingsForAction(const QString& action) const override {
    if (action == pressAction() || action == toggleAction()) return {QStringLiteral("Space")};
    return ScreenWidgetAccessible::keyBindingsForAction(action);
  }
};

// A slider of ours: its value, range and step, as reals; a screen reader may set the value.
class ValueAccessible : public ScreenWidgetAccessible, public QAccessibleValueInterface {
 public:
  explicit ValueAccessible(ValueControl* control) : ScreenWidgetAccessible(control, QAccessible::Slider) {}

  ValueControl* control() const { return static_cast<ValueControl*>(object()); }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface && control()->accessibleRange())
      return static_cast<QAccessibleValueInterface*>(this);
    return ScreenWidgetAccessible::interface_cast(type);
  }

  QVariant currentValue() const override { return control()->accessibleRange().value_or(ValueControl::Range{}).value; }
  void setCurrentValue(const QVariant& value) override { control()->setAccessibleValue(value.toDouble()); }
  QVariant maximumValue() const override {
    return control()->accessibleRange().value_or(ValueControl::Range{}).maximum;
  }
  QVariant minimumValue() const override {
    return control()->accessibleRange().value_or(ValueControl::Range{}).minimum;
  }
  QVariant minimumStepSize() const override {
    return control()->accessibleRange().value_or(ValueControl::Range{}).step;
  }
};

// A text of the window.
class LabelAccessible : public ScreenWidgetAccessible {
 public:
  explicit LabelAccessible(QLabel* label) : ScreenWidgetAccessible(label, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    const auto* label = static_cast<const QLabel*>(object());
    if (t != QAccessible::Name || !label->accessibleName().isEmpty()) return ScreenWidgetAccessible::text(t);
    if (label->textFormat() == Qt::PlainText) return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
  }
};

// Whether `object` is one of our own containers: a widget none of whose classes but QWidget is
// one of Qt's (those keep Qt's own interfaces).
bool isPlainWidget(const QObject* object) {
  if (!object->isWidgetType()) return false;
  for (const QMetaObject* m = object->metaObject(); m; m = m->superClass()) {
    if (m == &QWidget::staticMetaObject) return true;
    if (m->className()[0] == 'Q') return false;
  }
  return false;
}

QAccessibleInterface* controlFactory(const QString&, QObject* object) {
  if (auto* control = qobject_cast<Control*>(object)) return new ControlAccessible(control);
  if (auto* value = qobject_cast<ValueControl*>(object)) return new ValueAccessible(value);
  if (auto* label = qobject_cast<QLabel*>(object)) return new LabelAccessible(label);
  if (isPlainWidget(object)) {
    auto* widget = static_cast<QWidget*>(object);
    return new ScreenWidgetAccessible(widget, widget->isWindow() ? QAccessible::Window : QAccessible::Client);
  }
  return nullptr;
}

}  // namespace

void installControlAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(controlFactory);
    return true;
  }();
  Q_UNUSED(installed);
}

QRect toScreenPixels(const QWidget* widget, const QRect& rect) {
  const QScreen* screen = widget->screen();
  const qreal factor = screen ? screen->devicePixelRatio() : widget->devicePixelRatioF();
  if (factor == 1.0 || !screen) return rect;
  // Each screen keeps its top left corner in the screen's pixels; what lies on it is scaled from there.
  const QPointF origin = screen->geometry().topLeft();
  const QPointF topLeft = origin + (QPointF(rect.topLeft()) - origin) * factor;
  return QRectF(topLeft, QSizeF(rect.size()) * factor).toAlignedRect();
}
