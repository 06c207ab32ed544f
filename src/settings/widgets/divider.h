#pragma once
// A horizontal divider: 0.5 pixel in the border colour at half opacity with 1 pixel of space, or
// (strong) in the full border colour, as under the sidebar's title.

#include <QWidget>

class Divider : public QWidget {
  Q_OBJECT
 public:
  explicit Divider(bool strong = false, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {1, 2}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool strong_;
};
