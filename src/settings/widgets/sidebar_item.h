#pragma once
// One entry of the settings window's sidebar: a 20-pixel icon and a label. Selected: accent
// background with white icon and label; hovered: the tile colour; otherwise transparent with icon
// and label in the secondary text colour. Click, Space or Enter activate it.

#include "settings/widgets/control.h"

#include <string>

class SidebarItem : public Control {
  Q_OBJECT
  Q_PROPERTY(bool selected READ isSelected WRITE setSelected)
 public:
  SidebarItem(std::string icon, QString label, QWidget* parent = nullptr);

  QString label() const { return label_; }
  const std::string& icon() const { return icon_; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);

  QSize sizeHint() const override { return {176, 40}; }

 signals:
  void activated();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::string icon_;
  QString label_;
  bool selected_ = false;
};
