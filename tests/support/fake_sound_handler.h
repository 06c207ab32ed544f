#pragma once
// A sound handler that plays nothing and records the packs it was asked to load and the keys to play.

#include <QCoro/QCoroTask>
#include <string>
#include <vector>

#include "key_overlay/sound_handler_interface.h"

class FakeSoundHandler final : public SoundHandlerInterface {
 public:
  void init() override {}
  QCoro::Task<> loadConfig(std::string path) override {
    loads.push_back(path);
    co_return;
  }
  QCoro::Task<> playKey(Key key) override {
    plays.push_back(key);
    co_return;
  }
  std::vector<std::string> loads;
  std::vector<Key> plays;
};
