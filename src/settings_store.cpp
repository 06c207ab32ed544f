#include "settings_store.h"

#include "core/async.h"
#include "core/log.h"
#include "core/messages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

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

std::optional<Json> readRow(sqlite3_stmt* row) {
  const auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
  const std::string kind = kindText ? kindText : "";
  const int type = sqlite3_column_type(row, 1);
  if (kind == "bool" && type == SQLITE_INTEGER) return Json(sqlite3_column_int64(row, 1) != 0);
  if (kind == "int" && type == SQLITE_INTEGER) return Json(static_cast<std::int64_t>(sqlite3_column_int64(row, 1)));
  if (kind == "real" && type == SQLITE_FLOAT) return Json(sqlite3_column_double(row, 1));
  if ((kind == "text" || kind == "map") && type == SQLITE_TEXT) {
    std::string text(reinterpret_cast<const char*>(sqlite3_column_text(row, 1)),
                     static_cast<std::size_t>(sqlite3_column_bytes(row, 1)));
    if (kind == "text") return Json(std::move(text));
    Json map = Json::parse(text, nullptr, false);
    if (!map.is_discarded()) return map;
  }
  return std::nullopt;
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

// Opens the database and checks it thoroughly enough that a damaged file is noticed now.
sqlite3* openChecked(const QString& path, std::string& error) {
  sqlite3* db = nullptr;
  const QByteArray file = QFile::encodeName(path);
  if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  auto run = [&](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
  bool ok = run("PRAGMA journal_mode=WAL") && run("PRAGMA synchronous=FULL") &&
            run("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value, kind TEXT NOT NULL)");
  if (ok) {
    sqlite3_stmt* check = nullptr;
    ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
         sqlite3_step(check) == SQLITE_ROW &&
         std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
  }
  if (!ok) {
    error = sqlite3_errmsg(db);
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace

SettingsBox::SettingsBox(QString path, sqlite3* db) : path_(std::move(path)), db_(db) {
  Statement all(db_, "SELECT key, value, kind FROM settings");
  while (sqlite3_step(all.get()) == SQLITE_ROW) {
    const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(all.get(), 0));
    if (auto value = readRow(all.get()))
      values_[key] = std::move(*value);
    else
      logLine("Settings store: the value under \"" + key + "\" is unreadable and is ignored");
  }
}

SettingsBox::~SettingsBox() { sqlite3_close(db_); }

std::unique_ptr<SettingsBox> SettingsBox::open(const QString& filePath) {
  std::string error;
  if (sqlite3* db = openChecked(filePath, error)) return std::unique_ptr<SettingsBox>(new SettingsBox(filePath, db));

  // Keep the damaged file for inspection and start afresh with the defaults.
  const QString aside = filePath + ".corrupt-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
  for (const QString& suffix : {QString(), QString("-wal"), QString("-shm")})
    if (QFile::exists(filePath + suffix)) QFile::rename(filePath + suffix, aside + suffix);
  logLine("Settings store \"" + filePath.toStdString() + "\" could not be opened (" + error + "); it was moved to \"" +
          aside.toStdString() + "\" and a new store was started");
  sqlite3* db = openChecked(filePath, error);
  if (!db) throw StoreError("settings store: " + error);
  return std::unique_ptr<SettingsBox>(new SettingsBox(filePath, db));
}

std::optional<Json> SettingsBox::get(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void SettingsBox::put(const std::string& key, const Json& value) {
  const std::string kind = kindOf(value);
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
      co_await messenger_.invokeMethod(target, message::receiveSyncSettings, std::move(arguments));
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
