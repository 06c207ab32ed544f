#pragma once
// Records a PulseAudio monitor source through parec on a thread of its own and keeps the
// steady-clock time (ns) at which each sound started: a 2.5 ms chunk with a sample above the
// threshold after at least 30 ms without one. For the benchmarks that measure how long a key takes to be heard.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

class MonitorRecorder {
 public:
  static std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  explicit MonitorRecorder(const std::string& source, int threshold = 1000) : threshold_(threshold) {
    const std::string device = "--device=" + source;
    const char* argv[] = {"parec", device.c_str(), "--latency-msec=10", "--format=s16le", "--rate=48000",
                          "--channels=2", "--raw", nullptr};
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int failed = posix_spawnp(&pid_, "parec", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (failed) {
      close(fds[0]);
      pid_ = 0;
      return;
    }
    pipe_ = fdopen(fds[0], "r");
    thread_ = std::thread([this] { run(); });
  }
  // parec does not end when its reader goes away (it buffers what it cannot write), so it is told to.
  ~MonitorRecorder() {
    stop_ = true;
    if (!pipe_) return;
    kill(pid_, SIGTERM);
    thread_.join();
    std::fclose(pipe_);
    waitpid(pid_, nullptr, 0);
  }
  bool ok() const { return pipe_ != nullptr; }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return onsets_.size();
  }
  std::int64_t onset(std::size_t i) {
    std::lock_guard lock(mutex_);
    return onsets_.at(i);
  }
  // The first onset at or after `t` (ns), if one came within `limitNs`.
  std::optional<std::int64_t> firstAfter(std::int64_t t, std::int64_t limitNs) {
    std::lock_guard lock(mutex_);
    for (auto o : onsets_)
      if (o >= t && o - t <= limitNs) return o;
    return std::nullopt;
  }

 private:
  void run() {
    std::int16_t buf[240];  // 120 frames: 2.5 ms
    int quietChunks = 100;
    while (!stop_) {
      const std::size_t got = std::fread(buf, sizeof buf[0], 240, pipe_);
      if (got == 0) break;
      const std::int64_t t = nowNs();
      int peak = 0;
      for (std::size_t i = 0; i < got; ++i) peak = std::max(peak, std::abs(int(buf[i])));
      if (peak > threshold_) {
        if (quietChunks >= 12) {
          std::lock_guard lock(mutex_);
          onsets_.push_back(t);
        }
        quietChunks = 0;
      } else {
        ++quietChunks;
      }
    }
  }
  int threshold_;
  pid_t pid_ = 0;
  FILE* pipe_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::int64_t> onsets_;
};
