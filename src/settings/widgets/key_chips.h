#pragma once
// The keys of a shortcut as small chips joined by " + ", for example Ctrl + Alt + SHIFT + K.
// Chips are drawn in the theme's border colour with corner radius 8; they only show the keys.

#include <QStringList>
#include <QWidget>

class KeyChips : public QWidget {
  Q_OBJECT
 public:
  explicit KeyChips(QStringList keys, QWidget* parent = nullptr);

  const QStringList& keys() const { return keys_; }
  // The whole shortcut as text, for screen readers.
  QString text() const { return keys_.join(QStringLiteral(" + ")); }
  // Where each chip is drawn, left to right.
  QList<QRectF> chipRects() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QStringList keys_;
};
