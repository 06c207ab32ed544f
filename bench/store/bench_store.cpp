// What the settings store costs window 0's event loop: a change to a healthy store, a change while
// another connection holds the file locked (held in memory), one try again while it is still
// locked, and the try that writes every held setting back. Usage: bench_store [repeats]

#include "settings_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Figures {
  double median, max;
};

Figures measure(int repeats, const std::function<void(int)>& run) {
  std::vector<double> ms;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run(i);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

void print(const char* what, Figures f) { std::printf("%-44s %10.3f %10.3f\n", what, f.median, f.max); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  QTemporaryDir dir;
  const QString file = dir.filePath("settings.db");
  // No wait for locks, so that a change meets a held lock at once rather than after a second.
  auto box = SettingsBox::open(file, std::chrono::milliseconds(0));
  for (const char* key : cacheStateKeys) box->put(key, 0.5);
  sqlite3* other = nullptr;
  sqlite3_open(QFile::encodeName(file).constData(), &other);
  auto lock = [&] { sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr); };
  auto unlock = [&] { sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr); };

  std::printf("%-44s %10s %10s\n", "operation", "median ms", "max ms");
  print("put, healthy store", measure(repeats, [&](int i) { box->put("sound_volume", 0.1 * (i % 10)); }));
  lock();
  box->put("cursor_size", 1.0);  // refused by the lock: held from here on
  print("put, held while locked", measure(repeats, [&](int i) { box->put("sound_volume", 0.1 * (i % 10)); }));
  print("try again, still locked",
        measure(repeats, [&](int) { box->writeBack(SettingsStore::retryBusyTimeout); }));
  unlock();

  std::vector<double> ms;
  for (int i = 0; i < repeats; ++i) {
    if (i > 0) {
      lock();
      box->put("cursor_size", 1.0);
      unlock();
    }
    for (const char* key : cacheStateKeys) box->put(key, 0.25 * (i % 4));
    const auto start = std::chrono::steady_clock::now();
    box->writeBack(SettingsStore::retryBusyTimeout);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  print("try again, writes 20 held settings", {ms[ms.size() / 2], ms.back()});
  sqlite3_close(other);
  return 0;
}
