#pragma once
// One entry of the settings window's sidebar: a 20-pixel icon and a label. Selected: accent
// background with white icon and label; hovered: the tile colour; otherwise transparent with icon
// and label in the secondary text colour. A page entry is a page tab of an exclusive group (Tab
// stops at the selected one, the arrow keys go to the others); an action entry ("Exit") is a
// button. Both report a click, Space or Enter as `clicked`.

#include "settings/widgets/control.h"

#include <string>

class SidebarItem : public Control {
  Q_OBJECT
 public:
  enum class Kind { page, action };
  SidebarItem(std::string icon, QString label, Kind kind = Kind::page, QWidget* parent = nullptr);

  QString label() const { return label_; }
  const std::string& icon() const { return icon_; }
  bool isSelected() const { return isChecked(); }

  QSize sizeHint() const override { return {176, 40}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::string icon_;
  QString label_;
};
