#pragma once
// The raised card of the settings window (the page beside the sidebar, a dialog): the theme's
// surface colour inside a 0.5-pixel border, corners of radius 16.

#include <QWidget>

inline constexpr int surfaceCardRadius = 16;

class SurfaceCard : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
