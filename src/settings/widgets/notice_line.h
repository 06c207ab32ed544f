#pragma once
// A notice across the top of an area: a warning glyph and one line of plain text (wrapping only
// when the area is too narrow for it), on the theme's surface colour in a 0.5-pixel border. Its
// text is also its accessible name, so a screen reader reads the notice as it stands.

#include <QLabel>

class NoticeLine : public QLabel {
  Q_OBJECT
 public:
  explicit NoticeLine(QWidget* parent = nullptr);

  // Shows `text`, or hides the notice when it is empty.
  void setNotice(const QString& text);

  // The glyph's colour, the same in both themes: Material amber 800, readable on white and on
  // the dark surface alike.
  static inline const QColor glyphColor = QColor::fromRgba(0xFFFF8F00);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
