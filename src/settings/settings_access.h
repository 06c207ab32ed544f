#pragma once
// What the settings pages use of window 0's settings store: read a setting, write or remove one
// (each write refreshes cacheState and is broadcast), and re-read everything. The real store
// and the tests' fake both provide it. Settings are named by their typed keys (cache.h).

#include "cache.h"
#include "core/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

class SettingsStore;

class SettingsAccess {
 public:
  virtual ~SettingsAccess() = default;
  // The stored value, as the store holds it (none when the setting was never written).
  template <typename T>
  std::optional<Json> get(SettingKey<T> key) const {
    return getStored(key.name);
  }
  template <typename T, typename V>
    requires SettingValueOf<T, V>
  QCoro::Task<> put(SettingKey<T> key, V&& value) {
    return putStored(key.name, storedSettingValue<T>(T(std::forward<V>(value))));
  }
  template <typename T>
  QCoro::Task<> remove(SettingKey<T> key) {
    return removeStored(key.name);
  }
  // Re-reads every field into cacheState and announces it with force.
  virtual void update() = 0;

 protected:
  virtual std::optional<Json> getStored(const std::string& key) const = 0;
  virtual QCoro::Task<> putStored(std::string key, Json value) = 0;
  virtual QCoro::Task<> removeStored(std::string key) = 0;
};

// The settings store of window 0 behind the pages' interface.
class StoreAccess final : public SettingsAccess {
 public:
  explicit StoreAccess(SettingsStore& store) : store_(store) {}
  void update() override;

 protected:
  std::optional<Json> getStored(const std::string& key) const override;
  QCoro::Task<> putStored(std::string key, Json value) override;
  QCoro::Task<> removeStored(std::string key) override;

 private:
  SettingsStore& store_;
};
