#pragma once
// Base of the settings window's own controls: focusable from the keyboard, a focus ring only
// when the focus came from the keyboard, hover tracking, and the current theme for painting.

#include "theme.h"

#include <QWidget>

#include <string_view>

class QPainter;

class Control : public QWidget {
  Q_OBJECT
 public:
  explicit Control(QWidget* parent = nullptr);

  bool isHovered() const { return hovered_; }
  bool focusRingVisible() const { return keyboardFocus_ && hasFocus(); }

 protected:
  const ATheme& theme() const { return AThemeProvider::of(this); }
  // An accent outline around `rect`, drawn while focusRingVisible().
  void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius) const;

  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool hovered_ = false;
  bool keyboardFocus_ = false;
};

// Draws one Material Icons glyph, by name, centred in `rect`.
void paintIcon(QPainter& painter, const QRectF& rect, std::string_view name, qreal pixelSize, const QColor& color);
