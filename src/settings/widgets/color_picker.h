#pragma once
// A colour picker: a saturation/value square over the current hue, a hue strip and an alpha strip.
// Each part takes the mouse (press and drag) and the keyboard (arrow keys in small steps, with
// Shift in large ones; Home and End), and `colorChanged` reports every colour the user makes,
// continuously while dragging. setColor is silent.
//
// The picker keeps hue, saturation, value and alpha itself, so dragging through grey or black does
// not lose the hue.

#include "settings/widgets/control.h"

#include <QColor>

class ColorPicker;

// The saturation/value square: saturation grows to the right, value upwards.
class ColorPlane : public ValueControl {
  Q_OBJECT
 public:
  explicit ColorPlane(ColorPicker& picker, QWidget* parent = nullptr);
  // The point of the square that stands for a saturation and value, and the reverse.
  QPointF pointOf(qreal saturation, qreal value) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void pickAt(QPointF point);
  ColorPicker& picker_;
};

// A horizontal strip for the hue (0 to 1 around the colour wheel) or the alpha (0 to 1).
class ColorStrip : public ValueControl {
  Q_OBJECT
 public:
  enum class Channel { hue, alpha };
  ColorStrip(ColorPicker& picker, Channel channel, QWidget* parent = nullptr);
  Channel channel() const { return channel_; }
  qreal xOf(qreal amount) const;
  // The hue or the alpha, 0 to 1.
  qreal amount() const;

  std::optional<Range> accessibleRange() const override;
  void setAccessibleValue(double value) override { setAmount(value); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void pickAt(qreal x);
  void setAmount(qreal amount);
  ColorPicker& picker_;
  Channel channel_;
};

class ColorPicker : public QWidget {
  Q_OBJECT
 public:
  explicit ColorPicker(QColor initial = Qt::white, QWidget* parent = nullptr);

  // The colour shown, as an RGB colour with its alpha.
  QColor color() const;
  // Shows `colour` without reporting it; a grey keeps the hue the picker had.
  void setColor(QColor colour);

  qreal hue() const { return hue_; }
  qreal saturation() const { return saturation_; }
  qreal value() const { return value_; }
  qreal alpha() const { return alpha_; }

  ColorPlane* plane() const { return plane_; }
  ColorStrip* hueStrip() const { return hueStrip_; }
  ColorStrip* alphaStrip() const { return alphaStrip_; }

  // The parts' changes: each reports the new colour when it differs from the last one.
  void setHsva(qreal hue, qreal saturation, qreal value, qreal alpha);

  static constexpr qreal smallStep = 0.01;
  static constexpr qreal largeStep = 0.1;

 signals:
  void colorChanged(QColor colour);

 private:
  void apply(qreal hue, qreal saturation, qreal value, qreal alpha);

  qreal hue_ = 0, saturation_ = 0, value_ = 1, alpha_ = 1;
  ColorPlane* plane_;
  ColorStrip* hueStrip_;
  ColorStrip* alphaStrip_;
};

// A checkerboard of light and dark grey squares, under colours that may be transparent.
void paintCheckerboard(QPainter& painter, const QRectF& rect, qreal cell = 4);
