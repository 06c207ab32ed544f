#include "settings/sounds.h"

#include "core/async.h"
#include "key_overlay/sound_map.h"
#include "settings/volume_slider.h"
#include "settings/widgets/compact_slider.h"
#include "settings/widgets/drop_down.h"
#include "settings/widgets/setting_tile.h"
#include "settings/widgets/text_field.h"
#include "settings/widgets/toggle_switch.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>

#include <algorithm>

SoundPage::SoundPage(SoundPageDeps deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("SoundPage"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 24);
  layout->setSpacing(12);
  auto* heading = makeLabel(QStringLiteral("Keystroke sounds"), 24, QFont::Bold);
  heading->setContentsMargins(0, 0, 0, 4);
  layout->addWidget(heading);

  auto* enable = new SettingTile("graphic_eq", QStringLiteral("Enable \"Thock\" Sounds"));
  enabled_ = new ToggleSwitch;
  enabled_->setObjectName(QStringLiteral("enable_sounds"));
  enable->setTrailing(enabled_);
  // The page follows cacheState after the write; nothing else to do.
  connect(enabled_, &ToggleSwitch::clicked, this, [this](bool on) {
    fireAndForget(deps_.store.put(settingKey::enable_sounds, on), "Writing enable_sounds failed");
  });
  layout->addWidget(enable);

  auto* volume = new SettingTile("volume_up", QStringLiteral("Volume "));
  volume_ = makeVolumeSlider(deps_.store, this);
  volume->setTrailing(volume_);
  layout->addWidget(volume);

  auto* packTile = new SettingTile("library_music", QStringLiteral("Select \"Thock\" sound"));
  packs_ = new DropDown;
  packs_->setObjectName(QStringLiteral("sound_config_path"));
  packs_->setAccessibleName(packTile->title());
  for (const SoundPaths pack : SoundPaths::values())
    packs_->addItem(QString::fromUtf8(pack.label().data(), qsizetype(pack.label().size())),
                    QString::fromStdString(pack.path()));
  packTile->addRow(packs_);
  // Somewhere to type, to hear the pack chosen: the keys sound as anywhere else on the desktop.
  tryField_ = new TextField(QStringLiteral("Type here to try the sound"));
  tryField_->setObjectName(QStringLiteral("try_sound"));
  packTile->addRow(tryField_);
  connect(packs_, &QComboBox::activated, this, [this](int index) {
    fireAndForget(choosePack(packs_->itemData(index).toString().toStdString()), "Choosing the sound pack failed");
    // On to the field, to try it: typing on in the drop-down would only browse the packs.
    handFocus(tryField_, packs_);
  });
  layout->addWidget(packTile);
  layout->addStretch(1);

  deps_.cacheState.watch(this, [this] { refresh(); });
  refresh();
}

SoundPage::~SoundPage() = default;

void SoundPage::refresh() {
  const CacheState& s = deps_.cacheState.value();
  enabled_->setChecked(s.enable_sounds);
  volume_->setValue(std::clamp(s.sound_volume, 0.0, 10.0));
  // A path that is none of ours shows no entry.
  packs_->setCurrentIndex(packs_->findData(QString::fromStdString(s.sound_config_path)));
}

QCoro::Task<> SoundPage::choosePack(std::string path) {
  QPointer<SoundPage> self(this);
  SettingsAccess& store = deps_.store;
  co_await store.put(settingKey::sound_config_path, path);
  store.update();
  if (self && deps_.sample) fireAndForget(deps_.sample->play(path), "Playing the sound sample failed");
}
