// Helper for the durability test: writes "k<n>" = n (as a real) forever, printing each n once
// its write has completed.

#include "settings_store.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  auto box = SettingsBox::open(QString::fromLocal8Bit(argv[1]));
  long long n = 0;
  while (box->get("k" + std::to_string(n))) ++n;  // continue after the last completed write
  for (;; ++n) {
    box->put("k" + std::to_string(n), static_cast<double>(n) + 0.5);
    std::printf("%lld\n", n);
    std::fflush(stdout);
  }
}
