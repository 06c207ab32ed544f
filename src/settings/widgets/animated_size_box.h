#pragma once
// A box that shows one content widget at a time and animates its size hint from the old content's
// size to the new one's whenever the content changes, so the layout around it moves smoothly. It
// takes the width its layout gives it (the content centred in it) and the animated height.

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class AnimatedSizeBox : public QWidget {
  Q_OBJECT
 public:
  explicit AnimatedSizeBox(int durationMs = 200, QWidget* parent = nullptr);

  // Takes `content` (the previous one is deleted) and animates towards its size.
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }
  // The size the box is heading for: the content's size hint.
  QSize targetSize() const;
  const QVariantAnimation& animation() const { return resize_; }

  QSize sizeHint() const override { return current_; }
  QSize minimumSizeHint() const override { return current_; }

 protected:
  void resizeEvent(QResizeEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeContent();

  QPointer<QWidget> content_;
  QSize current_;
  QVariantAnimation resize_;
};
