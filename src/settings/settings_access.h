#pragma once
// What the settings pages use of window 0's settings store: read a key, write or remove one
// (each write refreshes cacheState and is broadcast), and re-read everything. The real store
// and the tests' fake both provide it.

#include "core/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

class SettingsStore;

class SettingsAccess {
 public:
  virtual ~SettingsAccess() = default;
  virtual std::optional<Json> get(const std::string& key) const = 0;
  virtual QCoro::Task<> put(std::string key, Json value) = 0;
  virtual QCoro::Task<> remove(std::string key) = 0;
  // Re-reads every field into cacheState and announces it with force.
  virtual void update() = 0;
};

// The settings store of window 0 behind the pages' interface.
class StoreAccess final : public SettingsAccess {
 public:
  explicit StoreAccess(SettingsStore& store) : store_(store) {}
  std::optional<Json> get(const std::string& key) const override;
  QCoro::Task<> put(std::string key, Json value) override;
  QCoro::Task<> remove(std::string key) override;
  void update() override;

 private:
  SettingsStore& store_;
};
