#pragma once
// The Cursor page: the cursor highlight on or off, its theme (tiles drawn by the overlay's own
// painters), size, opacity and colour. Each control writes one key through the store; the page
// shows cacheState and refreshes whenever it changes.

#include "cache.h"
#include "core/observable.h"
#include "settings/settings_access.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QWidget>

#include <string>

class CompactSlider;
class CursorThemeGrid;
class DecorationTile;
class ToggleSwitch;

struct CursorPageDeps {
  SettingsAccess& store;
  Observable<CacheState>& cacheState;
  // False where the overlay cannot know where the pointer is (a Wayland session): the page says
  // so in one line under its heading.
  bool highlightAvailable = true;
};

// That line.
inline constexpr const char* highlightUnavailableText = "The cursor highlight is not available in this Wayland session.";

class CursorPage : public QWidget {
  Q_OBJECT
 public:
  explicit CursorPage(CursorPageDeps deps, QWidget* parent = nullptr);

  // Shows the current settings in every control.
  void refresh();

  // The stored `cursor_color` as a colour: a colour name first (blanks removed, lower case), then
  // hexadecimal; the default green when it is neither.
  static QColor colorFromText(const std::string& text);

 private:
  CompactSlider* addSlider(SettingKey<double> key, const QString& name, double minimum, double maximum);
  QCoro::Task<> writeShown(bool on);
  QCoro::Task<> chooseTheme(std::string name);
  QCoro::Task<> writeColor(QColor color);

  CursorPageDeps deps_;
  ToggleSwitch* shown_;
  CursorThemeGrid* themes_;
  CompactSlider* size_;
  CompactSlider* opacity_;
  DecorationTile* color_;
};
