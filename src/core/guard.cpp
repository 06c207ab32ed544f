#include "core/guard.h"

#include <cstdio>
#include <exception>
#include <string>

void reportUncaught(const char* where) noexcept {
  std::string what = "an unknown failure";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  // stdio rather than iostreams: it may be all that still works when memory ran out.
  std::fprintf(stdout, "%s: %s\n", where, what.c_str());
  std::fflush(stdout);
}
