#pragma once
// A check box in the accent colour with a white check mark. A checkable button: `clicked` reports
// the user's changes (click, Space, Enter); setChecked only shows a stored value.

#include "settings/widgets/control.h"

class AccentCheckBox : public Control {
  Q_OBJECT
 public:
  explicit AccentCheckBox(QWidget* parent = nullptr);

  // A 16-pixel box, with room around it for the focus ring.
  QSize sizeHint() const override { return {24, 24}; }

 protected:
  void paintEvent(QPaintEvent*) override;
};
