#pragma once
// The typing-sound volume slider that the General and Sounds pages share: 0 to 10, every change
// (also each step of a drag) written at once as a real rounded to one decimal, not awaited.

#include "settings/settings_access.h"

class CompactSlider;
class QWidget;

// The volume as stored: the nearest multiple of 0.1, halves away from zero.
double roundVolume(double value);

// A slider named "sound_volume" (accessible name "Volume") that writes through `store`; it lives
// as a child of whatever layout takes it, and writes only while `context` exists.
CompactSlider* makeVolumeSlider(SettingsAccess& store, QWidget* context);
