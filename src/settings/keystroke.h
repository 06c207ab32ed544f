#pragma once
// The Keystroke page: whether the keystroke band is shown, on which display and where on it,
// which keycap template and colour scheme it uses, and (under "Advanced") every colour of the
// scheme. Every control writes one key at once; the page shows cacheState and follows it.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cache.h"
#include "core/observable.h"
#include "core/timer_source.h"
#include "platform/displays.h"
#include "settings/settings_access.h"
#include "settings/widgets/display_picker.h"

class CompactSlider;
class DecorationTile;
class HorizontalList;
class ListArrow;
class QComboBox;
class QLabel;
class SchemeSwatch;
class SegmentedChoice;
class SettingTile;
class TemplateTile;
class ToggleSwitch;
class WrapRow;

struct KeystrokeDeps {
  SettingsAccess& store;
  Observable<CacheState>& cacheState;
  DisplayService& displays;
  TimerSource& timers;
  QString assetDirectory;  // the folder that holds assets/
};

class KeystrokePage : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds refreshInterval{1000};

  explicit KeystrokePage(KeystrokeDeps deps, QWidget* parent = nullptr);
  ~KeystrokePage() override;

  // Shows the current settings in every control.
  void refresh();
  // Enumerates the displays and shows them (also when nothing changed).
  void enumerateDisplays();

  DisplayPreview* preview() const { return preview_; }
  QComboBox* displayChoice() const { return displayChoice_; }
  HorizontalList* templateList() const { return templates_; }
  bool advancedOpen() const { return advancedOpen_; }
  void setAdvancedOpen(bool open);
  // The colour tiles, by object name ("Window Background", "Normal Keys Key", …).
  QList<DecorationTile*> colourTiles() const;

  // The slider value as written: 10000 steps from 0 to 1.
  static double alignStep(double value);

 private:
  SettingTile* buildShownTile();
  SettingTile* buildPlacementTile();
  SettingTile* buildPositionTile();
  SettingTile* buildTemplateTile();
  SettingTile* buildThemesTile();
  void buildAdvanced();
  void refreshThemes(const KeyThemeTemplate& current);
  void scheduleRefresh();
  QCoro::Task<> writeShown(bool on);
  QCoro::Task<> chooseTemplate(const KeyThemeTemplate* chosen);
  QCoro::Task<> chooseScheme(KeyThemeScheme scheme);

  KeystrokeDeps deps_;
  ToggleSwitch* shown_;
  SegmentedChoice* filter_;
  ToggleSwitch* clicks_;
  DisplayPreview* preview_;
  QComboBox* displayChoice_;
  CompactSlider* horizontal_;
  CompactSlider* vertical_;
  HorizontalList* templates_;
  std::vector<TemplateTile*> templateTiles_;
  WrapRow* schemes_;
  std::string schemesOf_;  // the template whose schemes are shown
  QWidget* advancedPanel_;
  QWidget* advancedHeader_;
  QWidget* modifierGroup_ = nullptr;
  bool advancedOpen_ = false;
  std::shared_ptr<TimerHandle> refreshTimer_;
};
