#pragma once
// One editable colour, in a row: an optional title (150 pixels), a swatch that opens a colour
// picker popup, and a hexadecimal field. The tile knows nothing of settings: it shows the colour it
// is given and reports every colour the user picks or enters through `colorPicked`; the page
// stores it and gives the tile the stored colour back with setColor.
//
//   auto* tile = new DecorationTile(QStringLiteral("Background"), true, QColor::fromRgba(scheme.window));
//   connect(tile, &DecorationTile::colorPicked, page, [](QColor c) { /* store c */ });
//
// The field reads six upper-case digits RRGGBB. Enter parses what was typed (3, 6 or 8 digits,
// with or without "#"; 8 digits carry the alpha first) and reports the resulting colour, the old
// one when the text was not a colour; leaving the field reports the current colour, and restores
// the given one when the field was left blank.

#include "settings/widgets/control.h"

#include <QColor>
#include <QLineEdit>
#include <QPointer>

#include <optional>

class ColorPicker;
class QLabel;

// The colour of a hexadecimal text: an optional "#", then 3 (RGB), 6 (RRGGBB) or 8 (AARRGGBB)
// digits in either case, and nothing else. Three digits are doubled; 3 and 6 digits are opaque.
std::optional<QColor> parseHexColor(const QString& text);
// RRGGBB in upper case, without "#" and without alpha.
QString hexColorText(const QColor& colour);

// The swatch: 30 × 20, corner radius 4, a 1-pixel border, filled with the colour (over a
// checkerboard, so a transparent colour shows as such). Click, Space or Enter press it.
class ColorSwatch : public Control {
  Q_OBJECT
 public:
  explicit ColorSwatch(QWidget* parent = nullptr);
  void setColor(const QColor& colour);
  QColor color() const { return colour_; }
  QSize sizeHint() const override { return {30, 20}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor colour_;
};

// The hexadecimal field: a click selects the whole text; losing the focus is reported (but not
// when only the window lost the activation, or a menu took the focus for a moment).
class HexField : public QLineEdit {
  Q_OBJECT
 public:
  explicit HexField(QWidget* parent = nullptr);

 signals:
  void focusLost();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

// The popup: a 200 × 200 box above everything else in the window, corner radius 5, in the surface
// colour with a 0.5-pixel border, holding a colour picker. A press anywhere outside it (other than
// on `anchor`, which toggles it itself) or Escape closes it; closing deletes it.
class ColorPickerPopup : public QWidget {
  Q_OBJECT
 public:
  static constexpr int side = 200;

  // Opens over the top-level window of `anchor` at `position` (window coordinates).
  ColorPickerPopup(QWidget* anchor, QColor initial, QPoint position);
  ~ColorPickerPopup() override;
  ColorPicker* picker() const { return picker_; }
  void close();

 signals:
  void closed();

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> anchor_;
  ColorPicker* picker_;
  bool closing_ = false;
};

class DecorationTile : public QWidget {
  Q_OBJECT
 public:
  static constexpr int titleWidth = 150;
  static constexpr int gap = 14;

  DecorationTile(QString title, bool showTitle, QColor colour, QWidget* parent = nullptr);
  ~DecorationTile() override;

  // The colour as stored. A different value replaces the current colour and rewrites the text; the
  // same value leaves both alone, so text being typed survives.
  void setColor(const QColor& colour);
  QColor color() const { return given_; }
  // The colour shown (the stored one, or what the field last made of its text).
  QColor currentColor() const { return current_; }
  QString title() const { return title_; }
  // Names the swatch and the field for screen readers after `name` (the title by default).
  void setAccessibleTitle(const QString& name);

  ColorSwatch* swatch() const { return swatch_; }
  HexField* field() const { return field_; }
  // The open popup, or null.
  ColorPickerPopup* popup() const { return popup_; }
  // Opens the popup, or closes it when it is open.
  void togglePopup();

  // Where the popup opens, in window coordinates, for a swatch whose top-left corner is at
  // `swatchTopLeft` in a window of size `window`: moved left by one swatch width near the right
  // edge, kept inside the bottom edge, then 35 pixels to the left.
  static QPoint popupPosition(QPoint swatchTopLeft, QSize swatchSize, QSize window);

 signals:
  // Every colour the user picks in the popup or enters in the field.
  void colorPicked(QColor colour);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void submit();
  void leaveField();
  void showCurrent();

  QString title_;
  QColor given_;
  QColor current_;
  QLabel* titleLabel_ = nullptr;
  ColorSwatch* swatch_;
  HexField* field_;
  QPointer<ColorPickerPopup> popup_;
};
