#include "settings/settings_access.h"

#include "settings_store.h"

std::optional<Json> StoreAccess::getStored(const std::string& key) const { return store_.get(key); }

QCoro::Task<> StoreAccess::putStored(std::string key, Json value) { return store_.put(std::move(key), std::move(value)); }

QCoro::Task<> StoreAccess::removeStored(std::string key) { return store_.remove(std::move(key)); }

void StoreAccess::update() { store_.update(); }
