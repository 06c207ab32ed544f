#pragma once
// An on/off switch: a pill track with a round thumb that slides over 150 ms. A checkable button:
// `clicked` reports the user's changes (click, Space, Enter, a screen reader's toggle); setChecked
// only shows a stored value, so a page does not write it back.

#include "settings/widgets/control.h"

#include <QColor>
#include <optional>

class QVariantAnimation;

class ToggleSwitch : public Control {
  Q_OBJECT
 public:
  // Colours that replace the theme's (accent track and white thumb when on, grey track when off).
  struct Colors {
    QColor activeTrack, inactiveTrack, activeThumb, inactiveThumb;
  };

  explicit ToggleSwitch(QWidget* parent = nullptr);

  void setColors(std::optional<Colors> colors);
  // The thumb's place: 0 off, 1 on; between the two while it slides.
  qreal thumbPosition() const { return position_; }
  Colors currentColors() const;

  // A 40 × 20 track, with room around it for the focus ring.
  QSize sizeHint() const override { return {50, 30}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  // Moves the thumb to the new state, sliding while the switch is shown.
  void slideTo(bool checked);
  qreal position_ = 0;
  std::optional<Colors> colors_;
  QVariantAnimation* slide_;
};
