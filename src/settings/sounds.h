#pragma once
// The Sounds page: typing sounds on or off, their volume, and the sound pack. Each control writes
// one key through the store and the page shows cacheState, refreshing whenever it changes.
// Choosing a pack also plays a short sample of it while the page is open, and moves the focus to a
// field under the drop-down where the user can type to hear it.

#include "cache.h"
#include "core/observable.h"
#include "settings/settings_access.h"
#include "settings/sound_sample.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <string>

class CompactSlider;
class DropDown;
class TextField;
class ToggleSwitch;

struct SoundPageDeps {
  SettingsAccess& store;
  Observable<CacheState>& cacheState;
  // Plays the chosen pack; none: choosing a pack is silent.
  std::unique_ptr<SoundSample> sample;
};

class SoundPage : public QWidget {
  Q_OBJECT
 public:
  explicit SoundPage(SoundPageDeps deps, QWidget* parent = nullptr);
  ~SoundPage() override;

  // Shows the current settings in every control.
  void refresh();
  SoundSample* sample() const { return deps_.sample.get(); }

 private:
  QCoro::Task<> choosePack(std::string path);

  SoundPageDeps deps_;
  ToggleSwitch* enabled_;
  CompactSlider* volume_;
  DropDown* packs_;
  TextField* tryField_;
};
