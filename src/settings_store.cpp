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
    out.error = out.db ? sqlite3_errmsg(out.db) : sqlite3_errstr(code);
    sqlite3_close(out.db);
    out.db = nullptr;
    return out;
  };
  if (rc != SQLITE_OK) return fail(QFile::exists(path) ? verdictOf(rc) : Verdict::missing, rc);
  sqlite3_busy_timeout(out.db, static_cast<int>(busyTimeout.count()));

  // Reading first: is it a database at all, whole, and with our layout?
  if ((rc = step(out.db, "SELECT count(*) FROM sqlite_master")) != SQLITE_OK) return fail(verdictOf(rc), rc);
  std::string integrity;
  if ((rc = step(out.db, "PRAGMA integrity_check", &integrity)) != SQLITE_OK) return fail(verdictOf(rc), rc);
  if (integrity != "ok") {
    out.error = "integrity check: " + integrity;
    return fail(Verdict::damaged, SQLITE_CORRUPT);
  }
  if (!hasOurLayout(out.db)) return fail(Verdict::foreignSchema, SQLITE_OK);
  if (sqlite3_db_readonly(out.db, "main") == 1) return fail(Verdict::readOnly, SQLITE_READONLY);

  // Then writing: the journal, the table, and a write lock that nobody else holds.
  for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", createTable, "BEGIN IMMEDIATE", "COMMIT"})
    if ((rc = step(out.db, sql)) != SQLITE_OK) return fail(verdictOf(rc), rc);  // closing rolls back
  return out;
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
std::map<std::string, Json> readSnapshot(const QString& path) {
  std::map<std::string, Json> values;
  const QByteArray plain = QFile::encodeName(path);
  // A store in WAL mode whose folder forbids the shared-memory file is read as immutable.
  const QByteArray immutable = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
  for (const auto& [name, flags] : {std::pair{plain, SQLITE_OPEN_READONLY},
                                    std::pair{immutable, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI}}) {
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

SettingsBox::SettingsBox(QString path, sqlite3* db, std::map<std::string, Json> values)
    : path_(std::move(path)), db_(db), values_(std::move(values)) {}

SettingsBox::~SettingsBox() { sqlite3_close(db_); }

std::unique_ptr<SettingsBox> SettingsBox::inMemory() {
  return std::unique_ptr<SettingsBox>(new SettingsBox({}, nullptr, {}));
}

std::unique_ptr<SettingsBox> SettingsBox::open(const QString& filePath, std::chrono::milliseconds busyTimeout) {
  const std::string name = "\"" + filePath.toStdString() + "\"";
  // The box over an opened file, or none (with the verdict updated) when its values cannot be read.
  auto writable = [&](Opened& o) -> std::unique_ptr<SettingsBox> {
    std::map<std::string, Json> values;
    if (const int rc = readAll(o.db, values); rc != SQLITE_OK) {
      o.verdict = verdictOf(rc);
      o.error = sqlite3_errmsg(o.db);
      sqlite3_close(std::exchange(o.db, nullptr));
      return nullptr;
    }
    return std::unique_ptr<SettingsBox>(new SettingsBox(filePath, o.db, std::move(values)));
  };
  auto memoryOnly = [&](std::map<std::string, Json> values) {
    return std::unique_ptr<SettingsBox>(new SettingsBox(filePath, nullptr, std::move(values)));
  };

  Opened opened = openWritable(filePath, busyTimeout);
  if (opened.db)
    if (auto box = writable(opened)) return box;

  switch (opened.verdict) {
    case Verdict::usable:
    case Verdict::readOnly:
      logLine("Settings store " + name + " cannot be written (" + opened.error +
              "); Tappora runs with the stored settings, and changes will not be kept");
      return memoryOnly(readSnapshot(filePath));
    case Verdict::busy:
      logLine("Settings store " + name + " is locked by another program (" + opened.error +
              "); Tappora runs read-only with the stored settings, and changes will not be kept");
      return memoryOnly(readSnapshot(filePath));
    case Verdict::missing:
      logLine("Settings store " + name + " cannot be created (" + opened.error +
              "); Tappora runs with the default settings, and changes will not be kept");
      return memoryOnly({});
    case Verdict::damaged:
    case Verdict::foreignSchema:
      break;
  }

  // Keep the damaged or foreign file for inspection and start afresh with the defaults.
  const std::string why = opened.verdict == Verdict::damaged ? "is damaged (" + opened.error + ")"
                                                             : "holds settings of another layout";
  const auto aside = moveAside(filePath);
  if (!aside) {
    logLine("Settings store " + name + " " + why +
            " and cannot be moved aside; Tappora runs with the default settings, and changes will not be kept");
    return memoryOnly({});
  }
  Opened fresh = openWritable(filePath, busyTimeout);
  if (fresh.db)
    if (auto box = writable(fresh)) {
      logLine("Settings store " + name + " " + why + "; it was moved to \"" + aside->toStdString() +
              "\" and a new store was started");
      return box;
    }
  logLine("Settings store " + name + " " + why + "; it was moved to \"" + aside->toStdString() +
          "\", but no new store can be started (" + fresh.error +
          "); Tappora runs with the default settings, and changes will not be kept");
  return memoryOnly({});
}

std::optional<Json> SettingsBox::get(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void SettingsBox::put(const std::string& key, const Json& value) {
  const std::string kind = kindOf(value);
  if (!db_) {
    values_[key] = value;
    return;
  }
  Statement upsert(db_,
                   "INSERT INTO settings (key, value, kind) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT(key) DO UPDATE SET value = excluded.value, kind = excluded.kind");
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
  if (sqlite3_step(upsert.get()) != SQLITE_DONE)
    throw StoreError("settings store: writing \"" + key + "\" failed: " + sqlite3_errmsg(db_));
  values_[key] = value;
}

void SettingsBox::remove(const std::string& key) {
  if (!db_) {
    values_.erase(key);
    return;
  }
  Statement del(db_, "DELETE FROM settings WHERE key = ?1");
  sqlite3_bind_text(del.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(del.get()) != SQLITE_DONE)
    throw StoreError("settings store: removing \"" + key + "\" failed: " + sqlite3_errmsg(db_));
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
                             WindowMessenger& messenger)
    : box_(std::move(box)), cacheState_(cacheState), messenger_(messenger) {}

void SettingsStore::update() {
  readCacheState(cacheState_.mutableValue(), *box_);
  cacheState_.setForce();
}

QCoro::Task<> SettingsStore::put(std::string key, Json value) {
  box_->put(key, value);
  fireAndForget(updateAllWindow(), "Settings broadcast failed");
  co_return;
}

QCoro::Task<> SettingsStore::remove(std::string key) {
  box_->remove(key);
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
                                                        WindowMessenger& messenger, QString directory) {
  if (directory.isEmpty()) directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (directory.isEmpty() || !QDir().mkpath(directory))
    throw StoreError("Unable to get application support directory");
  auto store = std::make_unique<SettingsStore>(SettingsBox::open(QDir(directory).filePath("settings.db")),
                                               cacheState, messenger);
  store->update();
  co_return store;
}
