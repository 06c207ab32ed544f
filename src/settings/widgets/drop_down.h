#pragma once
// A drop-down list in the window's colours: 14-pixel text on the card, no underline, an arrow
// glyph at the right, and a list that opens as a rounded menu in the tile colour, the entry shown
// in the accent colour and the one under the pointer (or the keys) shaded.
//
// `activated` reports each choice the user makes, also of the entry already shown: a click or
// Enter in the open list, or Enter on the closed drop-down. The arrow keys and typing on the
// closed drop-down only change the entry shown; leaving it without Enter shows the chosen entry
// again. So keys meant for somewhere else never choose anything. The wheel scrolls the page,
// never the choice: turning it over the list while reading the page must not pick anything.

#include "settings/widgets/control.h"

#include <QComboBox>

#include <memory>

class WindowShape;

class DropDown : public QComboBox, public ControlCues {
  Q_OBJECT
 public:
  explicit DropDown(QWidget* parent = nullptr);
  ~DropDown() override;

  void showPopup() override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void restyle();
  bool styledDark_ = false;
  bool styled_ = false;
  // The entry last chosen or shown from outside; keys that only browse leave it.
  int chosen_ = -1;
  std::unique_ptr<WindowShape> popupShape_;
};
