#pragma once
// Decodes a whole sound file into memory at the mixer's rate, with at most two channels.

#include <QString>
#include <memory>
#include <string>

#include "audio/audio_mixer.h"
#include "audio/audio_engine.h"

// Bounds on what a sound file may be besides its length (longestSoundSource): a file beyond them
// is damaged or not a key sound, and is refused rather than decoded.
inline constexpr int minSoundSampleRate = 8000;
inline constexpr int maxSoundSampleRate = 384000;
inline constexpr int maxSoundChannels = 64;

struct DecodedSound {
  std::shared_ptr<SoundData> data;  // null when decoding failed
  std::string error;
};

// Reads until the data ends, never trusting the header's length. Fails (never throws) for a file
// that cannot be read, has a sample rate outside minSoundSampleRate..maxSoundSampleRate or more
// than maxSoundChannels channels, or decodes to more than longestSoundSource.
DecodedSound decodeSoundFile(const QString& path, int sampleRate);
