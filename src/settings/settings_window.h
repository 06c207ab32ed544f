#pragma once
// The frame of the settings window: frameless and transparent outside a 2-pixel border of corner
// radius 26, its content clipped to radius 24. Over the content: a 32-pixel drag strip at the top
// that moves the window, 8-pixel resize handles on every edge and corner, and the close button.
// Moving and resizing go through the window manager, so they feel native; where it cannot, the
// frame does it itself. A close request hides the window, or minimises it on a desktop without
// a tray, where a hidden window could not be found again.
//
// For the keyboard: Tab follows the reading order, a control that takes the focus is scrolled into
// view, and Escape or Control+W put the window away.

#include "settings/settings_page.h"
#include "theme.h"

#include <QWidget>

#include <functional>
#include <memory>

#include "platform/window_shape.h"

class AThemeProvider;
class ModalDialog;

struct SettingsWindowDeps {
  Observable<ATheme>& themeSignal;
  QString logoPath;
  std::vector<SettingsPage::Entry> pages;
  std::function<void()> exitApp;       // what "Exit" in the Exit dialog does
  std::function<bool()> trayAvailable;  // empty: there is a tray
};

class SettingsWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsWindow(SettingsWindowDeps deps, QWidget* parent = nullptr);

  SettingsPage* pageHost() const { return host_; }
  AThemeProvider* themeProvider() const { return provider_; }
  QWidget* closeButton() const { return close_; }
  QWidget* dragStrip() const { return strip_; }
  ModalDialog* openExitDialog();
  // What cuts the window to its rounded outline where no compositor runs.
  const WindowShape& shape() const { return *shape_; }

  static constexpr int borderWidth = 2;
  static constexpr int borderRadius = 26;
  static constexpr int contentRadius = 24;
  static constexpr int dragStripHeight = 32;
  static constexpr int handleWidth = 8;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Tab goes through the sidebar, then the page, then the close button, each in reading order.
  bool focusNextPrevChild(bool next) override;
  // A control that takes the focus other than by a click is scrolled into view.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeOverlays();
  void hideOrMinimise();
  void cutToOutline();

  SettingsWindowDeps deps_;
  AThemeProvider* provider_;
  SettingsPage* host_;
  QWidget* strip_;
  QWidget* close_;
  std::vector<QWidget*> handles_;
  std::unique_ptr<WindowShape> shape_;
};
