#pragma once
// Shared by the fuzz targets.

#include <iostream>
#include <streambuf>

// Refused input is reported as console lines; a run of millions of inputs drops them.
inline void silenceConsole() {
  struct Discard : std::streambuf {
    int overflow(int c) override { return c; }
  };
  static Discard discard;
  std::cout.rdbuf(&discard);
}
