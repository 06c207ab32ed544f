#pragma once
// An on/off switch: a pill track with a round thumb that slides over 150 ms.
// `toggled` reports the user's changes only (click, Space, Enter); setChecked is silent, so a page
// can show a stored value without writing it back.

#include "settings/widgets/control.h"

#include <QColor>
#include <optional>

class QVariantAnimation;

class ToggleSwitch : public Control {
  Q_OBJECT
  Q_PROPERTY(bool checked READ isChecked WRITE setChecked)
 public:
  // Colours that replace the theme's (accent track and white thumb when on, grey track when off).
  struct Colors {
    QColor activeTrack, inactiveTrack, activeThumb, inactiveThumb;
  };

  explicit ToggleSwitch(QWidget* parent = nullptr);

  bool isChecked() const { return checked_; }
  // Moves the thumb to the new state (animated while visible) without emitting toggled.
  void setChecked(bool checked);
  void setColors(std::optional<Colors> colors);
  // The thumb's place: 0 off, 1 on; between the two while it slides.
  qreal thumbPosition() const { return position_; }
  Colors currentColors() const;

  QSize sizeHint() const override { return {44, 24}; }

 signals:
  void toggled(bool checked);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void userToggle();
  bool checked_ = false;
  qreal position_ = 0;
  std::optional<Colors> colors_;
  QVariantAnimation* slide_;
};
