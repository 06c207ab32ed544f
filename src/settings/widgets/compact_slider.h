#pragma once
// A compact horizontal slider over a real range: a 6-pixel track, the active part in the accent
// colour, a white thumb of radius 5 and no halo. `valueChanged` reports every change the user makes (press, each step
// of a drag, arrow keys, a screen reader setting the value), so a listener can follow a drag live;
// setValue is silent. With a value text, the value is shown at the right of the track.

#include "settings/widgets/control.h"

#include <functional>

class CompactSlider : public ValueControl {
  Q_OBJECT
  Q_PROPERTY(double value READ value WRITE setValue)
 public:
  explicit CompactSlider(QWidget* parent = nullptr);

  double value() const { return value_; }
  double minimum() const { return min_; }
  double maximum() const { return max_; }
  // Holds the value inside the range.
  void setValue(double value);
  void setRange(double minimum, double maximum);
  // Arrow keys move by the single step, Page Up and Page Down by the page step.
  void setSingleStep(double step) { singleStep_ = step; }
  void setPageStep(double step) { pageStep_ = step; }
  double singleStep() const { return singleStep_; }
  // Shows `text(value)` beside the track, in a box as wide as the widest of the range's ends.
  void setValueText(std::function<QString(double)> text);
  QString valueText() const { return valueText_ ? valueText_(value_) : QString(); }
  // Where the thumb's centre is for a value, and the value under an x position, in widget pixels.
  qreal positionOf(double value) const;
  double valueAt(qreal x) const;

  std::optional<Range> accessibleRange() const override { return Range{value_, min_, max_, singleStep_}; }
  void setAccessibleValue(double value) override { userSet(value); }

  QSize sizeHint() const override { return {200, 22}; }
  QSize minimumSizeHint() const override { return {60, 22}; }

 signals:
  void valueChanged(double value);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void userSet(double value);
  qreal trackEnd() const;  // the right end of the thumb's travel
  double value_ = 0;
  double min_ = 0;
  double max_ = 1;
  double singleStep_ = 0.1;
  double pageStep_ = 1;
  bool dragging_ = false;
  std::function<QString(double)> valueText_;
  int valueBox_ = 0;
};
