#pragma once
// A drop-down list in the window's colours: 14-pixel text on the card, no underline, an arrow
// glyph at the right, and a menu in the tile colour with rounded corners. `activated` reports
// every choice the user makes, also of the entry already shown.

#include "theme.h"

#include <QComboBox>

class DropDown : public QComboBox {
  Q_OBJECT
 public:
  explicit DropDown(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void restyle();
  bool styledDark_ = false;
  bool styled_ = false;
};
