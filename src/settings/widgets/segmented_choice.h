#pragma once
// A choice of a few options shown side by side in one rounded track; the chosen one is an accent
// pill. Each option is a radio button with its text as accessible name, so the keyboard (Tab,
// Space, the arrows) and screen readers treat it as Qt's own. `chosen` reports the user's choices
// only; setCurrentIndex is silent, so a page can show a stored value without writing it back.

#include "settings/widgets/control.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QStringList>
#include <QWidget>

class SegmentedChoice : public QWidget {
  Q_OBJECT
 public:
  explicit SegmentedChoice(const QStringList& options, QWidget* parent = nullptr);

  int currentIndex() const { return group_->checkedId(); }
  void setCurrentIndex(int index);
  // The option buttons, in order.
  QList<QAbstractButton*> options() const { return group_->buttons(); }

 signals:
  void chosen(int index);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QButtonGroup* group_;
};
