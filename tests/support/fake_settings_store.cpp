#include "fake_settings_store.h"

#include <stdexcept>

std::optional<Json> FakeSettingsStore::getStored(const std::string& key) const {
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

QCoro::Task<> FakeSettingsStore::putStored(std::string key, Json value) {
  if (failingKeys.count(key)) throw std::runtime_error("cannot write " + key);
  log.push_back("put " + key + " " + value.dump());
  if (heldWrites && !heldWrites->isDone()) co_await heldWrites->wait<std::runtime_error>();
  values[key] = value;
  refresh();
}

QCoro::Task<> FakeSettingsStore::removeStored(std::string key) {
  if (failingKeys.count(key)) throw std::runtime_error("cannot remove " + key);
  log.push_back("remove " + key);
  values.erase(key);
  refresh();
  co_return;
}

void FakeSettingsStore::update() {
  log.push_back("update");
  refresh();
}

void FakeSettingsStore::refresh() {
  CacheState state;
  for (const auto& [key, value] : values) state.readMember(key, value);
  cacheState_.set(state, true);
}

std::vector<Json> FakeSettingsStore::writesOf(const std::string& key) const {
  std::vector<Json> out;
  const std::string prefix = "put " + key + " ";
  for (const auto& line : log)
    if (line.rfind(prefix, 0) == 0) out.push_back(Json::parse(line.substr(prefix.size())));
  return out;
}
