#pragma once
// The settings window's two colour sets, the accent they share, and the provider that hands the
// current set to every page and control inside the window.

#include "core/observable.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

struct ATheme {
  enum class Brightness { dark, light };

  QColor tileColor;           // content area, setting tiles, a hovered sidebar entry
  QColor secondaryTextColor;  // subtitles, sidebar icons and labels, the close button, arrows
  QColor primaryTextColor;    // titles, body text, dialog button labels
  QColor surfaceColor;        // sidebar, page card, dialogs
  QColor borderColor;         // window border, tile borders, dividers, inactive slider part, key chips
  Brightness brightness = Brightness::dark;

  static const ATheme& dark();
  static const ATheme& light();
  // The dark set for true, the light one for false (the stored `setting_ui_theme`).
  static const ATheme& forDarkSetting(bool dark) { return dark ? ATheme::dark() : ATheme::light(); }
  bool isDark() const { return brightness == Brightness::dark; }

  bool operator==(const ATheme&) const = default;
};

// The accent of both sets: the selected sidebar entry, active switches, check boxes and sliders.
inline const QColor accentColor = QColor::fromRgba(0xFF0D5EF4);

// The window's font: Inter at a size in logical pixels.
QFont windowFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

// Follows `themeSignal` for everything inside one root widget. Widgets ask `AThemeProvider::of`
// for their colours when they paint, so a change reaches every control of the window at once.
// Only a change of brightness counts as a change; the swap is animated as a 200 ms cross-fade of
// the old window image over the new one.
class AThemeProvider : public QObject {
  Q_OBJECT
 public:
  AThemeProvider(QWidget* root, Observable<ATheme>& themeSignal);
  ~AThemeProvider() override;

  const ATheme& theme() const { return current_; }
  QWidget* root() const { return root_; }
  // Cross-fade on change (on by default; the length is fixed at 200 ms).
  void setAnimated(bool animated) { animated_ = animated; }
  static constexpr int fadeMs = 200;

  // The theme in force for `widget`: the one of the nearest provider among its ancestors, or the
  // initial set (dark) for a widget outside any provider.
  static const ATheme& of(const QWidget* widget);

 signals:
  // After the new set is in place and every widget has been asked to repaint.
  void themeChanged();

 private:
  void follow();
  void applyPalette();

  QPointer<QWidget> root_;
  Observable<ATheme>& signal_;
  int watchId_ = 0;
  ATheme current_;
  bool animated_ = true;
};

// Dividers: the border colour at half opacity (0.5 pixel thick, with 1 pixel of space).
QColor dividerColor(const ATheme& theme);

// The style of the window's thin scroll bars (4 pixels, borderColor handle, no arrows).
QString scrollBarStyle(const ATheme& theme);
