#pragma once
// A sound handler that plays nothing and records the packs it was asked to load, the keys to play
// and the early wakes.

#include <QCoro/QCoroTask>
#include <atomic>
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
  void wakeEarly() override { earlyWakes.fetch_add(1); }
  std::vector<std::string> loads;
  std::vector<Key> plays;
  std::atomic<int> earlyWakes{0};
};
