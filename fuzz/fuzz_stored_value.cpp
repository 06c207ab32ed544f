// Values as the settings store reads them back: a row's kind, storage class and bytes, and
// whole store files of any content.

#include "settings_store.h"
#include "fuzz_support.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace {
QString scratch;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silenceConsole();
  scratch = QDir::tempPath() + "/tappora-fuzz-store-" + QString::number(::getpid());
  QDir().mkpath(scratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const char* kinds[] = {"bool", "int", "real", "text", "map", "", "blob"};
  static const int classes[] = {SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL};
  const char* kind = kinds[data[0] % 7];
  const int storageClass = classes[data[1] % 5];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  std::int64_t integer = 0;
  double real = 0;
  std::memcpy(&integer, data + 2, std::min<std::size_t>(size - 2, sizeof integer));
  std::memcpy(&real, data + 2, std::min<std::size_t>(size - 2, sizeof real));

  if (const auto value = decodeStoredValue(kind, storageClass, bytes, integer, real)) {
    // Whatever is read must be writable again (as the broadcast writes it) and readable by
    // every setting, or refused with a type error.
    CacheState state;
    for (const char* key : cacheStateKeys) {
      try {
        state.readMember(key, *value);
      } catch (const std::exception&) {
      }
    }
    dumpJson(*value);
    state.toJson();
  }

  // The bytes as a whole store file (when the first byte says so).
  if (data[0] >= 0xF0) {
    const QString file = scratch + "/settings.db";
    for (const QString& f : QDir(scratch).entryList(QDir::Files)) QFile::remove(scratch + "/" + f);
    QFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
      out.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
      out.close();
      auto box = SettingsBox::open(file, std::chrono::milliseconds(0));
      CacheState state;
      readCacheState(state, *box);
      state.toJson();
      box->put("show_cursor", false);
    }
  }
  return 0;
}
