#pragma once
// The preview of one cursor theme, drawn by the theme's own painter (the one the overlay uses):
// a rounded tile with a 6-pixel margin around a 45 × 45 canvas, the drawing scaled by 0.6 about
// its centre. The selected tile is accent blue with the shape in white; the others show the
// shape in the text colour. The tiles are radio buttons of an exclusive group; a click, Space or
// Enter emits `clicked`.
//
// CursorThemeGrid lays such tiles out in centred rows that wrap, 12 pixels apart.

#include "settings/widgets/control.h"

#include <string>
#include <vector>

class CursorThemeTile : public Control {
  Q_OBJECT
 public:
  static constexpr int canvasSide = 45;
  static constexpr int margin = 6;
  static constexpr double drawingScale = 0.6;

  explicit CursorThemeTile(std::string themeName, QWidget* parent = nullptr);

  const std::string& themeName() const { return name_; }
  bool isSelected() const { return isChecked(); }
  QSize sizeHint() const override { return {canvasSide + 2 * margin, canvasSide + 2 * margin}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::string name_;
};

class CursorThemeGrid : public QWidget {
  Q_OBJECT
 public:
  static constexpr int spacing = 12;

  explicit CursorThemeGrid(QWidget* parent = nullptr);
  void addTile(CursorThemeTile* tile);
  const std::vector<CursorThemeTile*>& tiles() const { return tiles_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int perRow(int width) const;
  void place();
  std::vector<CursorThemeTile*> tiles_;
};
