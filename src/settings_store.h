#pragma once
// The persistent settings store of window 0: a SQLite database that keeps value types, read
// through an in-memory copy, written in committed transactions, and broadcast after every write.

#include "cache.h"
#include "core/json.h"
#include "core/observable.h"
#include "core/timer_source.h"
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

// Why the store file cannot take changes right now (none: it can).
enum class StoreTrouble {
  none,
  busy,            // another program holds it locked
  readOnlyFile,    // the file may not be written
  readOnlyFolder,  // the folder may not be written: no journal, or no file, can be made in it
  folderInPlace,   // a folder stands where the file should be
  diskFull,
  cannotWrite,     // any other reason the file cannot be written (an I/O error, a damaged file that
                   // cannot be moved aside, no folder at all)
};

// The key-value box: values are JSON values so that booleans, integers, reals, texts and maps
// keep their type on disk and in memory.
class SettingsBox {
 public:
  // How long opening waits for another process that holds the store locked. Not long: a store
  // that stays locked is tried again in the background (SettingsStore), and the window waits.
  static constexpr std::chrono::milliseconds defaultBusyTimeout{1000};

  // Opens (creating if needed) the box file, and never gives up on the user's settings lightly:
  // - a file that SQLite calls no database, that fails its integrity check, or whose settings
  //   table has another layout is moved aside under a dated name and a fresh box is started;
  // - a file locked by another process past `busyTimeout`, a read-only file, or one in a folder
  //   where no journal can be written is read as it is, and changes are kept in memory until
  //   writeBack() succeeds;
  // - when nothing on disk can be used at all, the box starts empty in memory.
  // Each of these says so in one console line; nothing else is ever moved or deleted.
  static std::unique_ptr<SettingsBox> open(const QString& filePath,
                                           std::chrono::milliseconds busyTimeout = defaultBusyTimeout);
  // An empty box that keeps its changes in memory only, with no file to write them to.
  static std::unique_ptr<SettingsBox> inMemory();
  ~SettingsBox();

  std::optional<Json> get(const std::string& key) const;
  // Both are durable when they return, unless trouble() says otherwise: then (or when the file
  // refuses this very write because it is locked, read-only or full) the change is held in memory
  // until writeBack() succeeds. Any other failure throws StoreError and changes nothing.
  void put(const std::string& key, const Json& value);
  void remove(const std::string& key);
  QString filePath() const { return path_; }
  // True when the file takes changes; otherwise why it does not.
  bool keepsChanges() const { return db_ != nullptr; }
  StoreTrouble trouble() const { return trouble_; }
  // Whether writeBack() can ever succeed: there is a file to write to.
  bool canWriteBack() const { return !path_.isEmpty(); }
  // How many keys were changed while the file could not take them.
  std::size_t heldChanges() const { return held_.size(); }

  // Tries the file again: when it can be written, the latest value of every key changed meanwhile
  // is written in one transaction, the other keys read as the file holds them, and true is
  // returned. Otherwise trouble() says why, and nothing changes.
  bool writeBack(std::chrono::milliseconds busyTimeout);

 private:
  SettingsBox(QString path, sqlite3* db, std::map<std::string, Json> values, StoreTrouble trouble);
  void change(const std::string& key, std::optional<Json> value);  // none: remove
  void hold(const std::string& key, std::optional<Json> value);
  QString path_;
  sqlite3* db_;  // null: changes are held in memory
  std::map<std::string, Json> values_;
  StoreTrouble trouble_;
  std::map<std::string, std::optional<Json>> held_;  // none: removed
};

// One stored value as its row holds it: the kind tag, SQLite's storage class of the value and
// its bytes. None when the row is unreadable (unknown kind, wrong class, bad text or map).
std::optional<Json> decodeStoredValue(std::string_view kind, int storageClass, std::string_view bytes,
                                      std::int64_t integer = 0, double real = 0);

// Reads every field of `state` from the box; a value of the wrong type reads as that field's
// default (with a console line) and stays in the box until the key is written again.
void readCacheState(CacheState& state, const SettingsBox& box);

// Window 0's wrapper: every completed write refreshes `cacheState` and sends the settings
// document to every window. While the file cannot take changes it is tried again every
// `retryInterval` on a timer (there is no timer while it is healthy); once the held changes are
// written, the settings go out to every window as after any write. Going away with changes still
// held, it tries once more.
class SettingsStore {
 public:
  static constexpr std::chrono::milliseconds retryInterval{3000};
  // How long one try waits for a lock: not at all, since it runs on the window's event loop and
  // the next try comes soon enough.
  static constexpr std::chrono::milliseconds retryBusyTimeout{0};
  // How long the last try, when the store goes away with changes still held, waits for a lock.
  static constexpr std::chrono::milliseconds exitBusyTimeout{1000};

  SettingsStore(std::unique_ptr<SettingsBox> box, Observable<CacheState>& cacheState, WindowMessenger& messenger,
                TimerSource& timers);
  ~SettingsStore();

  std::optional<Json> get(const std::string& key) const { return box_->get(key); }
  // Complete when the write is durable and the broadcast has been started. A key that names no
  // setting is refused with a console line, and nothing is written.
  QCoro::Task<> put(std::string key, Json value);
  QCoro::Task<> remove(std::string key);
  // Re-reads every field into cacheState (forced), then sends "receive_sync_settings" to window 0
  // and every sub-window in turn, each send awaited. A failed send ends the pass with a console line.
  QCoro::Task<> updateAllWindow();
  // update(): re-reads every field into the record that cacheState holds and announces it with force.
  void update();

  SettingsBox& box() { return *box_; }
  // Why changes are not being kept right now; none while they are.
  Observable<StoreTrouble>& troubleSignal() { return troubleSignal_; }

 private:
  QCoro::Task<> broadcast();
  // Follows the box's trouble: announces it, and keeps a retry pending while there is one.
  void followTrouble();
  void retry();

  std::unique_ptr<SettingsBox> box_;
  Observable<CacheState>& cacheState_;
  WindowMessenger& messenger_;
  TimerSource& timers_;
  Observable<StoreTrouble> troubleSignal_{StoreTrouble::none};
  std::shared_ptr<TimerHandle> retryTimer_;
};

// Opens the store in the application's data directory and fills cacheState from it.
namespace Cache {
// Throws StoreError("Unable to get application support directory") when there is none. A directory
// that cannot be created is tried again with the store, like a file that cannot be written.
QCoro::Task<std::unique_ptr<SettingsStore>> init(Observable<CacheState>& cacheState, WindowMessenger& messenger,
                                                 TimerSource& timers, QString directory = {});
}
