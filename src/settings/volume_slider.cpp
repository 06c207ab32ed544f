#include "settings/volume_slider.h"

#include "core/async.h"
#include "settings/widgets/compact_slider.h"

#include <cmath>

double roundVolume(double value) { return std::round(value * 10.0) / 10.0; }

CompactSlider* makeVolumeSlider(SettingsAccess& store, QWidget* context) {
  auto* slider = new CompactSlider;
  slider->setObjectName(QStringLiteral("sound_volume"));
  slider->setAccessibleName(QStringLiteral("Volume"));
  slider->setRange(0, 10);
  slider->setSingleStep(0.5);
  slider->setPageStep(1);
  slider->setFixedWidth(220);
  slider->setValueText([](double value) { return QString::number(roundVolume(value), 'f', 1); });
  // The overlays follow each write, so the next key already sounds at the new volume.
  QObject::connect(slider, &CompactSlider::valueChanged, context, [&store](double value) {
    fireAndForget(store.put(settingKey::sound_volume, roundVolume(value)), "Writing the volume failed");
  });
  return slider;
}
