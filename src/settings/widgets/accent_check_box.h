#pragma once
// A check box in the accent colour with a white check mark. `toggled` reports the user's changes
// only (click, Space); setChecked is silent.

#include "settings/widgets/control.h"

class AccentCheckBox : public Control {
  Q_OBJECT
  Q_PROPERTY(bool checked READ isChecked WRITE setChecked)
 public:
  explicit AccentCheckBox(QWidget* parent = nullptr);

  bool isChecked() const { return checked_; }
  void setChecked(bool checked);

  QSize sizeHint() const override { return {22, 22}; }

 signals:
  void toggled(bool checked);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void userToggle();
  bool checked_ = false;
};
