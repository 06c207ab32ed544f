#pragma once
// The tiles of the keystroke look: a template tile (a preview of the panel in the template's
// colours, its name below, in the accent colour when it is the template in force) and a scheme
// swatch (four squares of a scheme's colours, ringed in the accent colour when selected). Both are
// radio buttons of an exclusive group, pressed by a click, Space or Enter (`clicked`).

#include "settings/widgets/control.h"
#include "model/keystroke_theme.h"

class KeycapPreview;
class QLabel;

class TemplateTile : public Control {
  Q_OBJECT
 public:
  static constexpr QSize tileSize{290, 124};

  explicit TemplateTile(const QString& name, QWidget* parent = nullptr);
  QString name() const { return name_; }
  // The scheme the preview shows and whether this is the template in force.
  void setLook(const KeyThemeScheme& scheme, bool current);
  bool isCurrent() const { return isChecked(); }
  KeycapPreview* preview() const { return preview_; }
  QSize sizeHint() const override { return tileSize; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString name_;
  KeycapPreview* preview_;
  QLabel* label_;
};

class SchemeSwatch : public Control {
  Q_OBJECT
 public:
  static constexpr int square = 15;
  static constexpr int ringGap = 3;
  static constexpr int ringWidth = 2;
  static constexpr int margin = ringGap + ringWidth;

  explicit SchemeSwatch(KeyThemeScheme scheme, QWidget* parent = nullptr);
  const KeyThemeScheme& scheme() const { return scheme_; }
  bool isSelected() const { return isChecked(); }
  // The four squares, in widget coordinates.
  QRectF swatchRect() const { return QRectF(margin, margin, 2 * square, 2 * square); }
  QSize sizeHint() const override { return {2 * square + 2 * margin, 2 * square + 2 * margin}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  KeyThemeScheme scheme_;
};

// Children laid out left to right, wrapping onto further lines.
class WrapRow : public QWidget {
  Q_OBJECT
 public:
  explicit WrapRow(int spacing = 8, QWidget* parent = nullptr);
  void addWidget(QWidget* widget);
  void clear();
  QList<QWidget*> widgets() const { return widgets_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  int place(int width, bool apply) const;
  QList<QWidget*> widgets_;
  int spacing_;
};
