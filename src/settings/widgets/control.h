#pragma once
// Bases of the settings window's own controls. Buttons of every kind (switches, check boxes,
// tiles, sidebar entries, dialog buttons) are Qt's QAbstractButton painted in the window's
// colours: clicks, Space, focus handling and the screen reader's role, name, state and actions
// come from Qt and from control_accessibility.h; the paint code is ours. Sliders and the colour
// picker's parts set a value by pointer and keys.
//
// A control draws its focus ring only while the user is at the keyboard: the focus came by Tab,
// Backtab or a shortcut, a key was used on the control, or a control that showed its ring handed
// the focus on (handFocus). A click gives the focus without a ring, and a window that is shown
// again shows what it showed before.

#include "theme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QWidget>

#include <optional>
#include <string_view>

class QFocusEvent;
class QPainter;

// What a control shows of the user's attention: the pointer over it, and its focus ring while the
// keyboard is in use. A control hands its events to follow() before handling them.
class ControlCues {
 public:
  virtual ~ControlCues() = default;
  bool isHovered() const { return hovered_; }
  bool focusRingVisible() const;

 protected:
  explicit ControlCues(QWidget* self) : self_(self) {}
  // Notes focus changes, the pointer coming and going, and keys and clicks on the control.
  void follow(const QEvent* event);
  // A 2-pixel ring inside `rect`, while focusRingVisible(): in the accent colour, or in white on a
  // control filled with the accent.
  void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius, bool onAccent = false) const;

 private:
  void setKeyboard(bool keyboard);
  QWidget* self_;
  bool keyboard_ = false;
  bool hovered_ = false;
};

// Whether `widget` shows that it has the keyboard focus.
bool showsKeyboardFocus(const QWidget* widget);
// Gives `to` the focus, with its ring when `from` showed its own.
void handFocus(QWidget* to, const QWidget* from);

class Control : public QAbstractButton, public ControlCues {
  Q_OBJECT
 public:
  explicit Control(QWidget* parent = nullptr);

  // What a screen reader calls the control: a radio button for a checkable control of an
  // exclusive group, a check box for another checkable one, else a button, unless set.
  QAccessible::Role accessibleRole() const;
  void setAccessibleRole(QAccessible::Role role);
  // States beyond focus, checked and pressed (an expandable header adds its own).
  virtual void addAccessibleState(QAccessible::State&) const {}

  // Shows a stored choice without reporting it, also unchecking the chosen control of an exclusive
  // group (which a click cannot do). In such a group the chosen control, or the first one when
  // none is chosen, is the one Tab stops at; the arrow keys go to the others.
  void setSelected(bool selected);

 protected:
  const ATheme& theme() const { return AThemeProvider::of(this); }

  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent*) override {}
  // Enter and Return press the control as Space does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void keepOneTabStop();
  bool roleSet_ = false;
  QAccessible::Role role_ = QAccessible::Button;
};

// A control that sets a value by pointer and keys: a slider, a part of the colour picker.
class ValueControl : public QWidget, public ControlCues {
  Q_OBJECT
 public:
  struct Range {
    double value, minimum, maximum, step;
  };

  explicit ValueControl(QWidget* parent = nullptr);

  // What a screen reader reads, and sets as the user would; none for a control of two values.
  virtual std::optional<Range> accessibleRange() const { return std::nullopt; }
  virtual void setAccessibleValue(double) {}
  // Tells a screen reader that the value changed.
  void announceValue();

 protected:
  const ATheme& theme() const { return AThemeProvider::of(this); }
  bool event(QEvent* event) override;
};

// Draws one Material Icons glyph, by name, centred in `rect`.
void paintIcon(QPainter& painter, const QRectF& rect, std::string_view name, qreal pixelSize, const QColor& color);
