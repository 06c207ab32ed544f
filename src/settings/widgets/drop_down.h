#pragma once
// A drop-down list in the window's colours: 14-pixel text on the card, no underline, an arrow
// glyph at the right, and a menu in the tile colour with rounded corners. `activated` reports
// every choice the user makes, also of the entry already shown. The wheel scrolls the page, never
// the choice: turning it over the list while reading the page must not pick anything.

#include "settings/widgets/control.h"

#include <QComboBox>

class DropDown : public QComboBox, public ControlCues {
  Q_OBJECT
 public:
  explicit DropDown(QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void restyle();
  bool styledDark_ = false;
  bool styled_ = false;
};
