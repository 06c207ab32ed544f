#pragma once
// A circular progress indicator for work of unknown length: an accent arc turning around a faint
// track, for as long as it is visible.

#include <QVariantAnimation>
#include <QWidget>

class ProgressRing : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressRing(int diameter = 36, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {diameter_, diameter_}; }
  bool isSpinning() const { return spin_.state() == QAbstractAnimation::Running; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  int diameter_;
  QVariantAnimation spin_;
};
