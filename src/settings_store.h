#pragma once
// The persistent settings store of window 0: a SQLite database that keeps value types, read
// through an in-memory copy, written in committed transactions, and broadcast after every write.

#include "cache.h"
#include "core/json.h"
#include "core/observable.h"
#include "platform/multi_window.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <cstdint>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;

class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The key-value box: values are JSON values so that booleans, integers, reals, texts and maps
// keep their type on disk and in memory.
class SettingsBox {
 public:
  // How long opening waits for another process that holds the store locked.
  static constexpr std::chrono::milliseconds defaultBusyTimeout{3000};

  // Opens (creating if needed) the box file, and never gives up on the user's settings lightly:
  // - a file that SQLite calls no database, that fails its integrity check, or whose settings
  //   table has another layout is moved aside under a dated name and a fresh box is started;
  // - a file locked by another process past `busyTimeout`, a read-only file, or one in a folder
  //   where no journal can be written is read as it is, and changes are kept only in memory;
  // - when nothing on disk can be used at all, the box starts empty in memory.
  // Each of these says so in one console line; nothing else is ever moved or deleted.
  static std::unique_ptr<SettingsBox> open(const QString& filePath,
                                           std::chrono::milliseconds busyTimeout = defaultBusyTimeout);
  // An empty box that keeps its changes in memory only.
  static std::unique_ptr<SettingsBox> inMemory();
  ~SettingsBox();

  std::optional<Json> get(const std::string& key) const;
  // Both are durable when they return (in memory only when !keepsChanges()); on failure they
  // throw StoreError and change nothing.
  void put(const std::string& key, const Json& value);
  void remove(const std::string& key);
  QString filePath() const { return path_; }
  // False when the file could not be written: changes then last only until the application ends.
  bool keepsChanges() const { return db_ != nullptr; }

 private:
  SettingsBox(QString path, sqlite3* db, std::map<std::string, Json> values);
  QString path_;
  sqlite3* db_;  // null: changes are kept in memory only
  std::map<std::string, Json> values_;
};

// One stored value as its row holds it: the kind tag, SQLite's storage class of the value and
// its bytes. None when the row is unreadable (unknown kind, wrong class, bad text or map).
std::optional<Json> decodeStoredValue(std::string_view kind, int storageClass, std::string_view bytes,
                                      std::int64_t integer = 0, double real = 0);

// Reads every field of `state` from the box; a value of the wrong type reads as that field's
// default (with a console line) and stays in the box until the key is written again.
void readCacheState(CacheState& state, const SettingsBox& box);

// Window 0's wrapper: every completed write refreshes `cacheState` and sends the settings
// document to every window.
class SettingsStore {
 public:
  SettingsStore(std::unique_ptr<SettingsBox> box, Observable<CacheState>& cacheState, WindowMessenger& messenger);

  std::optional<Json> get(const std::string& key) const { return box_->get(key); }
  // Complete when the write is durable and the broadcast has been started.
  QCoro::Task<> put(std::string key, Json value);
  QCoro::Task<> remove(std::string key);
  // Re-reads every field into cacheState (forced), then sends "receive_sync_settings" to window 0
  // and every sub-window in turn, each send awaited. A failed send ends the pass with a console line.
  QCoro::Task<> updateAllWindow();
  // update(): re-reads every field into the record that cacheState holds and announces it with force.
  void update();

  SettingsBox& box() { return *box_; }

 private:
  QCoro::Task<> broadcast();
  std::unique_ptr<SettingsBox> box_;
  Observable<CacheState>& cacheState_;
  WindowMessenger& messenger_;
};

// Opens the store in the application's data directory and fills cacheState from it.
namespace Cache {
// Throws StoreError("Unable to get application support directory") when there is none.
QCoro::Task<std::unique_ptr<SettingsStore>> init(Observable<CacheState>& cacheState, WindowMessenger& messenger,
                                                 QString directory = {});
}
