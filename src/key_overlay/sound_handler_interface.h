#pragma once
// What the keystroke overlay needs of its sound player, so start-up and messages can be tested with a fake.

#include <QCoro/QCoroTask>
#include <string>

#include "core/key_code.h"

class SoundHandlerInterface {
 public:
  virtual ~SoundHandlerInterface() = default;
  // Starts the audio engine in the background.
  virtual void init() = 0;
  // Loads the pack whose config.json is at this asset path ("assets/sounds/…/config.json").
  virtual QCoro::Task<> loadConfig(std::string path) = 0;
  // Plays the key's sound at the current volume.
  virtual QCoro::Task<> playKey(Key key) = 0;
  // From any thread: a key is on its way, so a resting output starts waking now.
  virtual void wakeEarly() = 0;
};
