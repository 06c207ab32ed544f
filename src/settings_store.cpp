#include "settings_store.h"
#include "core/log.h"

#include "core/async.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <sqlite3.h>

#include <array>
#include <cerrno>


namespace {


// How a value is kept in the untyped column: booleans and maps need a tag, the rest keep
// SQLite's own INTEGER / REAL / TEXT storage classes.
const char* kindOf(const Json& v) {
  if (v.is_boolean()) return "bool";
  if (v.is_number_integer()) return "int";
  if (v.is_number_float()) return "real";
  if (v.is_string()) return "text";
  if (v.is_object()) return "map";
  throw StoreError("the settings store cannot keep a value of type " + std::string(v.type_name()));
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
      throw StoreError(std::string("settings store: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

const char* createTable = "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value, kind TEXT NOT NULL)";

// What opening a store file found.
enum class Verdict {
  usable,         // read and written
  busy,           // another process holds it locked
  readOnly,       // readable, but neither it nor a journal beside it can be written
  damaged,        // SQLite calls it no database, or its integrity check fails
  foreignSchema,  // a database whose settings table has another layout
  missing,        // there is no file and none can be created
};

struct Opened {
  sqlite3* db = nullptr;
  Verdict verdict = Verdict::usable;
  StoreTrouble trouble = StoreTrouble::none;  // when busy, read-only or missing
  std::string error;
};

Verdict verdictOf(int code) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Verdict::busy;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return Verdict::damaged;
    default:  // read-only files and folders, missing permissions, I/O errors: never the file's fault
      return Verdict::readOnly;
  }
}

// What keeps a write from reaching the file, when it is something that can pass: a lock, missing
// permissions, a full disk, an I/O error. None for faults of the file itself or of the program.
std::optional<StoreTrouble> passingTrouble(int code, const QString& path, sqlite3* db) {
  const int primary = code & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return StoreTrouble::busy;
  const bool refused = primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
                       primary == SQLITE_AUTH || primary == SQLITE_IOERR || primary == SQLITE_FULL;
  if (!refused) return std::nullopt;
  if (!path.isEmpty() && QFileInfo(path).isDir()) return StoreTrouble::folderInPlace;
  const int error = db ? sqlite3_system_errno(db) : 0;
  if (primary == SQLITE_FULL || error == ENOSPC || error == EDQUOT) return StoreTrouble::diskFull;
  if (primary == SQLITE_IOERR && error != EACCES && error != EPERM && error != EROFS) return StoreTrouble::cannotWrite;
  if (!path.isEmpty() && QFileInfo::exists(path) && db && sqlite3_db_readonly(db, "main") == 1)
    return StoreTrouble::readOnlyFile;
  return StoreTrouble::readOnlyFolder;
}

// Runs one statement to its end; the first row's first column, if any, goes to `firstValue`.
int step(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  bool first = true;
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && first && firstValue) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      *firstValue = text ? text : "";
    }
    if (rc == SQLITE_ROW) first = false;
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// A settings table, if there is one, must have our layout: a primary key "key", "value", "kind".
bool hasOurLayout(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = 'settings'", -1, &stmt, nullptr) != SQLITE_OK)
    return false;
  const int rc = sqlite3_step(stmt);
  const std::string type = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "";
  sqlite3_finalize(stmt);
  if (rc == SQLITE_DONE) return true;  // no table yet: ours will be created
  if (type != "table") return false;
  bool key = false, value = false, kind = false;
  if (sqlite3_prepare_v2(db, "PRAGMA table_info(settings)", -1, &stmt, nullptr) != SQLITE_OK) return false;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    if (name == "key") key = sqlite3_column_int(stmt, 5) == 1;
    if (name == "value") value = true;
    if (name == "kind") kind = true;
  }
  sqlite3_finalize(stmt);
  return key && value && kind;
}

// Opens the store for reading and writing and finds out, before anything is written, whether it
// can be used, and if not, why.
Opened openWritable(const QString& path, std::chrono::milliseconds busyTimeout) {
  Opened out;
  const QByteArray file = QFile::encodeName(path);
  int rc = sqlite3_open_v2(file.constData(), &out.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](Verdict verdict, int code) {
    out.verdict = verdict;
    out.trouble = passingTrouble(code, path, out.db).value_or(StoreTrouble::cannotWrite);
    out.error = out.db && sqlite3_errcode(out.db) != SQLITE_OK ? sqlite3_errmsg(out.db) : sqlite3_errstr(code);
    sqlite3_close(out.db);
    out.db = nullptr;
    return out;
  };
  if (rc != SQLITE_OK) return fail(QFile::exists(path) ? verdictOf(rc) : Verdict::missing, rc);
  sqlite3_busy_timeout(out.db, static_cast<int>(busyTimeout.count()));
  // A file we may not write is opened read-only. Reading it now would leave read-only journal
  // files beside it, which would keep refusing writes after the file itself is made writable.
  if (sqlite3_db_readonly(out.db, "main") == 1) return fail(Verdict::readOnly, SQLITE_READONLY);

  // Reading first: is it a database at all, whole, and with our layout?
  if ((rc = step(out.db, "SELECT count(*) FROM sqlite_master")) != SQLITE_OK) return fail(verdictOf(rc), rc);
  std::string integrity;
  if ((rc = step(out.db, "PRAGMA integrity_check", &integrity)) != SQLITE_OK) return fail(verdictOf(rc), rc);
  if (integrity != "ok") {
    out.error = "integrity check: " + integrity;
    return fail(Verdict::damaged, SQLITE_CORRUPT);
  }
  if (!hasOurLayout(out.db)) return fail(Verdict::foreignSchema, SQLITE_OK);

  // Then writing: the journal, the table, and a write lock that nobody else holds.
  for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", createTable, "BEGIN IMMEDIATE", "COMMIT"})
    if ((rc = step(out.db, sql)) != SQLITE_OK) return fail(verdictOf(rc), rc);  // closing rolls back
  return out;
}

// Writes one value; SQLite's result code.
int writeValue(sqlite3* db, const std::string& key, const Json& value) {
  Statement upsert(db,
                   "INSERT INTO settings (key, value, kind) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT(key) DO UPDATE SET value = excluded.value, kind = excluded.kind");
  const std::string kind = kindOf(value);
  sqlite3_bind_text(upsert.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  std::string text;
  if (value.is_boolean())
    sqlite3_bind_int64(upsert.get(), 2, value.get<bool>() ? 1 : 0);
  else if (value.is_number_integer())
    sqlite3_bind_int64(upsert.get(), 2, value.get<std::int64_t>());
  else if (value.is_number_float())
    sqlite3_bind_double(upsert.get(), 2, value.get<double>());
  else {
    text = value.is_string() ? value.get<std::string>() : value.dump();
    sqlite3_bind_text(upsert.get(), 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  sqlite3_bind_text(upsert.get(), 3, kind.data(), static_cast<int>(kind.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(upsert.get());
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int deleteValue(sqlite3* db, const std::string& key) {
  Statement del(db, "DELETE FROM settings WHERE key = ?1");
  sqlite3_bind_text(del.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(del.get());
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::optional<Json> readRow(sqlite3_stmt* row) {
  const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
  const int type = sqlite3_column_type(row, 1);
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, 1));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(row, 1));
  return decodeStoredValue(kind ? kind : "", type, std::string_view(bytes ? bytes : "", bytes ? size : 0),
                           sqlite3_column_int64(row, 1), sqlite3_column_double(row, 1));
}

// Every readable value of the settings table; unreadable ones are reported and left out.
int readAll(sqlite3* db, std::map<std::string, Json>& values) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, value, kind FROM settings", -1, &stmt, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) break;
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    if (!key) continue;
    if (auto value = readRow(stmt))
      values[key] = std::move(*value);
    else
      logLine("Settings store: the value under \"" + std::string(key) + "\" is unreadable and is ignored");
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The stored settings of a file that cannot be written, read without writing anything: not even
// a journal, so that a read-only folder does not stop it. Empty when it cannot be read either.
std::map<std::string, Json> readSnapshot(const QString& path, bool busy) {
  std::map<std::string, Json> values;
  using Way = std::pair<QByteArray, int>;
  const Way plain{QFile::encodeName(path), SQLITE_OPEN_READONLY};
  // Read as immutable, a store in WAL mode needs no shared-memory file: a folder that forbids it
  // does not stop the reading, and a read-only file gets no read-only companions that would
  // outlast its own permissions. Only while nobody writes it, though: no other program holds it,
  // and no journal beside it holds writes of its own.
  const Way immutable{QUrl::fromLocalFile(path).toEncoded() + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI};
  const bool settled = !busy && !QFile::exists(path + "-wal");
  for (const auto& [name, flags] : settled ? std::array{immutable, plain} : std::array{plain, immutable}) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db, 200);
      values.clear();
      rc = readAll(db, values);
    }
    sqlite3_close(db);
    if (rc == SQLITE_OK) return values;
    // A file that another program is writing is not read past its locks.
    if (verdictOf(rc) == Verdict::busy) break;
  }
  return {};
}

// Moves a damaged store and its journal files aside; the new name, or none when it cannot move.
std::optional<QString> moveAside(const QString& filePath) {
  const QString aside = filePath + ".corrupt-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
  if (!QFile::rename(filePath, aside)) return std::nullopt;
  for (const QString& suffix : {QString("-wal"), QString("-shm")})
    if (QFile::exists(filePath + suffix)) QFile::rename(filePath + suffix, aside + suffix);
  return aside;
}

}  // namespace

std::optional<Json> decodeStoredValue(std::string_view kind, int storageClass, std::string_view bytes,
                                      std::int64_t integer, double real) {
  if (kind == "bool" && storageClass == SQLITE_INTEGER) return Json(integer != 0);
  if (kind == "int" && storageClass == SQLITE_INTEGER) return Json(integer);
  if (kind == "real" && storageClass == SQLITE_FLOAT) return Json(real);
  if (kind == "text" && storageClass == SQLITE_TEXT && isValidUtf8(bytes)) return Json(std::string(bytes));
  if (kind == "map" && storageClass == SQLITE_TEXT) {
    try {
      Json map = parseJsonInput<Json>(bytes, {64 * 1024, 16});
      if (map.is_object()) return map;
    } catch (const JsonInputError&) {
    }
  }
  return std::nullopt;
}

namespace {

// What opening found: the file to write to, or why there is none and whether the stored settings
// can still be read from it. `says` is the console line about it, if there is one to say.
struct Attached {
  sqlite3* db = nullptr;
  std::map<std::string, Json> values;  // what the file holds, when it can be written
  StoreTrouble trouble = StoreTrouble::none;
  bool readable = false;  // the stored settings can be read without writing
  bool movedAside = false;
  std::string says;
};

Attached attach(const QString& filePath, std::chrono::milliseconds busyTimeout) {
  const std::string name = "\"" + filePath.toStdString() + "\"";
  const std::string held = "; Tappora runs with the stored settings, and keeps changes once it can be written again";
  const std::string defaults = "; Tappora runs with the default settings, and keeps changes once it can be written again";
  // The values of an opened file; false (with the verdict updated) when they cannot be read.
  auto readValues = [](Opened& o, Attached& out) {
    if (const int rc = readAll(o.db, out.values); rc != SQLITE_OK) {
      o.verdict = verdictOf(rc);
      o.trouble = passingTrouble(rc, {}, o.db).value_or(StoreTrouble::cannotWrite);
      o.error = sqlite3_errmsg(o.db);
      sqlite3_close(std::exchange(o.db, nullptr));
      out.values.clear();
      return false;
    }
    out.db = o.db;
    return true;
  };

  Attached out;
  Opened opened = openWritable(filePath, busyTimeout);
  if (opened.db && readValues(opened, out)) return out;
  out.trouble = opened.trouble;

  switch (opened.verdict) {
    case Verdict::usable:
    case Verdict::readOnly:
      out.readable = true;
      out.says = "Settings store " + name + " cannot be written (" + opened.error + ")" + held;
      return out;
    case Verdict::busy:
      out.readable = true;
      out.says = "Settings store " + name + " is locked by another program (" + opened.error + ")" + held;
      return out;
    case Verdict::missing:
      out.says = "Settings store " + name + " cannot be created (" + opened.error + ")" + defaults;
      return out;
    case Verdict::damaged:
    case Verdict::foreignSchema:
      break;
  }

  // Keep the damaged or foreign file for inspection and start afresh with the defaults.
  const std::string why = opened.verdict == Verdict::damaged ? "is damaged (" + opened.error + ")"
                                                             : "holds settings of another layout";
  const auto aside = moveAside(filePath);
  out.movedAside = aside.has_value();
  if (!aside) {
    out.trouble = QFileInfo::exists(filePath) ? StoreTrouble::cannotWrite : StoreTrouble::readOnlyFolder;
    out.says = "Settings store " + name + " " + why + " and cannot be moved aside" + defaults;
    return out;
  }
  Opened fresh = openWritable(filePath, busyTimeout);
  if (fresh.db && readValues(fresh, out)) {
    out.trouble = StoreTrouble::none;
    out.says = "Settings store " + name + " " + why + "; it was moved to \"" + aside->toStdString() +
               "\" and a new store was started";
    return out;
  }
  out.trouble = fresh.trouble;
  out.says = "Settings store " + name + " " + why + "; it was moved to \"" + aside->toStdString() +
             "\", but no new store can be started (" + fresh.error + ")" + defaults;
  return out;
}

}  // namespace

SettingsBox::SettingsBox(QString path, sqlite3* db, std::map<std::string, Json> values, StoreTrouble trouble)
    : path_(std::move(path)), db_(db), values_(std::move(values)), trouble_(trouble) {}

SettingsBox::~SettingsBox() { sqlite3_close(db_); }

std::unique_ptr<SettingsBox> SettingsBox::inMemory() {
  return std::unique_ptr<SettingsBox>(new SettingsBox({}, nullptr, {}, StoreTrouble::cannotWrite));
}

std::unique_ptr<SettingsBox> SettingsBox::open(const QString& filePath, std::chrono::milliseconds busyTimeout) {
  Attached attached = attach(filePath, busyTimeout);
  if (!attached.says.empty()) logLine(attached.says);
  if (!attached.db && attached.readable)
    attached.values = readSnapshot(filePath, attached.trouble == StoreTrouble::busy);
  return std::unique_ptr<SettingsBox>(
      new SettingsBox(filePath, attached.db, std::move(attached.values), attached.trouble));
}

bool SettingsBox::writeBack(std::chrono::milliseconds busyTimeout) {
  if (db_) return true;
  if (path_.isEmpty()) return false;
  QDir().mkpath(QFileInfo(path_).absolutePath());  // a folder that could not be made at start
  Attached attached = attach(path_, busyTimeout);
  if (!attached.db) {
    if (attached.movedAside) logLine(attached.says);
    trouble_ = attached.trouble;
    return false;
  }
  // The held changes go in together, or not at all.
  int rc = sqlite3_exec(attached.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (auto it = held_.begin(); rc == SQLITE_OK && it != held_.end(); ++it)
    rc = it->second ? writeValue(attached.db, it->first, *it->second) : deleteValue(attached.db, it->first);
  if (rc == SQLITE_OK) rc = sqlite3_exec(attached.db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    trouble_ = passingTrouble(rc, path_, attached.db).value_or(StoreTrouble::cannotWrite);
    sqlite3_close(attached.db);  // rolls back
    return false;
  }
  if (!attached.says.empty()) logLine(attached.says);
  logLine("Settings store \"" + path_.toStdString() + "\" can be written again; " + std::to_string(held_.size()) +
          " changed settings were saved");
  for (auto& [key, value] : held_)
    if (value)
      attached.values[key] = std::move(*value);
    else
      attached.values.erase(key);
  held_.clear();
  values_ = std::move(attached.values);
  db_ = attached.db;
  trouble_ = StoreTrouble::none;
  return true;
}

std::optional<Json> SettingsBox::get(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void SettingsBox::hold(const std::string& key, std::optional<Json> value) {
  if (value)
    values_[key] = *value;
  else
    values_.erase(key);
  held_[key] = std::move(value);
}

void SettingsBox::put(const std::string& key, const Json& value) {
  kindOf(value);  // a value the store cannot keep is refused, held or not
  change(key, value);
}

void SettingsBox::remove(const std::string& key) { change(key, std::nullopt); }

void SettingsBox::change(const std::string& key, std::optional<Json> value) {
  if (!db_) return hold(key, std::move(value));
  if (const int rc = value ? writeValue(db_, key, *value) : deleteValue(db_, key); rc != SQLITE_OK) {
    const auto trouble = passingTrouble(rc, path_, db_);
    const std::string error = sqlite3_errmsg(db_);
    if (!trouble)
      throw StoreError("settings store: " + std::string(value ? "writing" : "removing") + " \"" + key +
                       "\" failed: " + error);
    logLine("Settings store \"" + path_.toStdString() + "\" cannot be written (" + error +
            "); Tappora keeps changes once it can be written again");
    sqlite3_close(std::exchange(db_, nullptr));
    trouble_ = *trouble;
    return hold(key, std::move(value));
  }
  if (value)
    values_[key] = std::move(*value);
  else
    values_.erase(key);
}

void readCacheState(CacheState& state, const SettingsBox& box) {
  static const Json defaults = Json::parse(CacheState().toJson());
  for (const char* key : cacheStateKeys) {
    const auto value = box.get(key);
    try {
      state.readMember(key, value ? *value : defaults.at(key));
    } catch (const std::exception& e) {
      logLine(std::string("Settings store: \"") + key + "\" has a value of the wrong type (" + e.what() +
              "); using its default");
      state.readMember(key, defaults.at(key));
    }
  }
}

SettingsStore::SettingsStore(std::unique_ptr<SettingsBox> box, Observable<CacheState>& cacheState,
                             WindowMessenger& messenger, TimerSource& timers)
    : box_(std::move(box)), cacheState_(cacheState), messenger_(messenger), timers_(timers) {
  followTrouble();
}

SettingsStore::~SettingsStore() {
  if (retryTimer_) retryTimer_->cancel();
  // A last try before the changes held in memory are gone with the process.
  if (box_->heldChanges() == 0 || !box_->canWriteBack()) return;
  const std::size_t held = box_->heldChanges();
  if (!box_->writeBack(exitBusyTimeout))
    logLine("Settings store \"" + box_->filePath().toStdString() + "\" still cannot be written; " +
            std::to_string(held) + " changed settings are lost");
}

void SettingsStore::followTrouble() {
  troubleSignal_.set(box_->trouble());
  const bool retrying = retryTimer_ && retryTimer_->isActive();
  if (box_->trouble() != StoreTrouble::none && box_->canWriteBack() && !retrying)
    retryTimer_ = timers_.singleShot(retryInterval, [this] { retry(); });
}

void SettingsStore::retry() {
  const bool written = box_->writeBack(retryBusyTimeout);
  followTrouble();
  // What the file holds may differ from what was shown meanwhile: everyone reads it afresh.
  if (written) fireAndForget(updateAllWindow(), "Settings broadcast failed");
}

void SettingsStore::update() {
  readCacheState(cacheState_.mutableValue(), *box_);
  cacheState_.setForce();
}

QCoro::Task<> SettingsStore::put(std::string key, Json value) {
  if (!isSettingKey(key)) {
    logLine("Refused to store \"" + key + "\": there is no such setting");
    co_return;
  }
  box_->put(key, value);
  followTrouble();
  fireAndForget(updateAllWindow(), "Settings broadcast failed");
  co_return;
}

QCoro::Task<> SettingsStore::remove(std::string key) {
  if (!isSettingKey(key)) {
    logLine("Refused to remove \"" + key + "\": there is no such setting");
    co_return;
  }
  box_->remove(key);
  followTrouble();
  fireAndForget(updateAllWindow(), "Settings broadcast failed");
  co_return;
}

QCoro::Task<> SettingsStore::updateAllWindow() {
  update();
  co_await broadcast();
}

QCoro::Task<> SettingsStore::broadcast() {
  std::vector<int> targets = co_await messenger_.getAllSubWindowIds();
  targets.insert(targets.begin(), settingsWindowId);
  for (int target : targets) {
    Json arguments = Json::array();
    arguments.push_back(cacheState_.value().toJson());  // afresh for every target
    try {
      co_await messenger_.invokeMethod(target, "receive_sync_settings", std::move(arguments));
    } catch (const std::exception& e) {
      logLine("Settings broadcast to window " + std::to_string(target) + " failed: " + e.what());
      co_return;
    }
  }
}

QCoro::Task<std::unique_ptr<SettingsStore>> Cache::init(Observable<CacheState>& cacheState,
                                                        WindowMessenger& messenger, TimerSource& timers,
                                                        QString directory) {
  if (directory.isEmpty()) directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (directory.isEmpty()) throw StoreError("Unable to get application support directory");
  // A folder that cannot be made now (a file in its place, no permission) is made by a later try:
  // the store then holds changes in memory like any store that cannot be written.
  if (!QDir().mkpath(directory))
    logLine("Settings folder \"" + directory.toStdString() + "\" cannot be created");
  auto store = std::make_unique<SettingsStore>(SettingsBox::open(QDir(directory).filePath("settings.db")),
                                               cacheState, messenger, timers);
  store->update();
  co_return store;
}
