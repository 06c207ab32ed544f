#pragma once
// A one-line text field in the window's colours: the surface colour inside a rounded border, in
// the accent colour while it has the focus; the placeholder in the secondary text colour.

#include <QLineEdit>

class TextField : public QLineEdit {
  Q_OBJECT
 public:
  // `placeholder` shows while the field is empty and names it for screen readers.
  explicit TextField(const QString& placeholder, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {240, 36}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};
