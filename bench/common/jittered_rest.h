#pragma once
// A rest before a first key, a random 0-19 ms longer than asked. A stream that starts waits for
// the sink's next mixing tick, which is as far apart as the least latency any other client asks
// for, and that tick keeps its phase from when our stream last went to rest. Rests of whole
// seconds would press every key at the same phase: one draw repeated, not a user's keys.

#include <chrono>
#include <random>

class JitteredRest {
 public:
  std::chrono::milliseconds operator()(int seconds) {
    return std::chrono::seconds(seconds) + std::chrono::milliseconds(jitter_(rng_));
  }

 private:
  std::mt19937 rng_{std::random_device{}()};
  std::uniform_int_distribution<int> jitter_{0, 19};
};
