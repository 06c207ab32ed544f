#pragma once
// Decodes a whole sound file into memory at the mixer's rate, with at most two channels.

#include <QString>
#include <memory>
#include <string>

#include "audio/audio_mixer.h"

struct DecodedSound {
  std::shared_ptr<SoundData> data;  // null when decoding failed
  std::string error;
};

DecodedSound decodeSoundFile(const QString& path, int sampleRate);
