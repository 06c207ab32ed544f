#pragma once
// A settings store in memory for page tests: it keeps values by key, refreshes cacheState after
// every write the way the real store does, and records every operation in order. Writes can be
// made to fail.

#include "cache.h"
#include "core/async.h"
#include "core/observable.h"
#include "settings/settings_access.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class FakeSettingsStore final : public SettingsAccess {
 public:
  explicit FakeSettingsStore(Observable<CacheState>& cacheState) : cacheState_(cacheState) {}

  void update() override;

  // Every operation, in order: "put key value-as-json", "remove key", "update" (a caller's own
  // re-read; the refresh that follows each write is not listed).
  std::vector<std::string> log;
  std::map<std::string, Json> values;
  // Keys whose writes and removals fail.
  std::set<std::string> failingKeys;
  // While set and not yet done, a write is logged at once but completes (stores, refreshes) only when
  // it is done: shows whether a caller awaits one write before starting the next.
  Completion* heldWrites = nullptr;
  // The values written under `key`, in order.
  std::vector<Json> writesOf(const std::string& key) const;

 protected:
  std::optional<Json> getStored(const std::string& key) const override;
  QCoro::Task<> putStored(std::string key, Json value) override;
  QCoro::Task<> removeStored(std::string key) override;

 private:
  void refresh();
  Observable<CacheState>& cacheState_;
};
