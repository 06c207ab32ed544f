#pragma once
// A root widget with its own theme observable and provider, for testing the settings window's
// controls alone: put a control inside, show it offscreen, click it, and render it.

#include "theme.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <memory>

class ThemedHost {
 public:
  explicit ThemedHost(const ATheme& theme = ATheme::light(), QSize size = {400, 200})
      : themeSignal(theme), root(std::make_unique<QWidget>()) {
    root->resize(size);
    provider = new AThemeProvider(root.get(), themeSignal);
    provider->setAnimated(false);
  }

  // Puts `widget` at `pos` with its size hint (or `size`), shows the root and returns the widget.
  template <typename W>
  W* place(W* widget, QPoint pos = {10, 10}, QSize size = {}) {
    widget->setParent(root.get());
    widget->setGeometry(QRect(pos, size.isValid() ? size : widget->sizeHint()));
    root->show();
    widget->show();
    root->activateWindow();
    if (!QTest::qWaitForWindowActive(root.get())) qWarning("the test window did not become active");
    return widget;
  }

  // What `widget` looks like, drawn over the theme's tile colour.
  QImage render(QWidget* widget) const {
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(provider->theme().tileColor);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
  }

  Observable<ATheme> themeSignal;
  std::unique_ptr<QWidget> root;
  AThemeProvider* provider;
};
