#pragma once
// Work that may wait behind everything else the machine does, such as decoding a sound pack while
// the windows start: for as long as an object of this type lives, the calling thread runs at a
// lower scheduling priority (it still runs, and at once when a core is free). Where raising it back
// is not allowed, the thread keeps the lower priority.

class BackgroundPriority {
 public:
  BackgroundPriority();
  ~BackgroundPriority();
  BackgroundPriority(const BackgroundPriority&) = delete;
  BackgroundPriority& operator=(const BackgroundPriority&) = delete;

 private:
  int before_;
};
