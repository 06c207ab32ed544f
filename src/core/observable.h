#pragma once
// A holder of one value that tells its watchers synchronously when it is set.
// A plain set notifies only when the value changes; a forced set always notifies.
// Watchers tied to a QObject owner are dropped automatically when the owner is destroyed.

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

template <typename T>
class Observable {
 public:
  using Watcher = std::function<void()>;

  Observable() = default;
  explicit Observable(T initial) : value_(std::move(initial)), previous_(value_) {}
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  const T& value() const { return value_; }
  // The value that the last set replaced (equal to value() before the first set).
  const T& previous() const { return previous_; }
  // For values changed in place before a forced set, as the key map is.
  T& mutableValue() { return value_; }

  void set(T next, bool force = false) {
    if (!force && next == value_) return;
    previous_ = std::move(value_);
    value_ = std::move(next);
    notify();
  }
  // Re-announces the current value after it was changed in place.
  void setForce() {
    previous_ = value_;
    notify();
  }

  // Registers a watcher; it lives as long as `owner` (or until unwatch when owner is null).
  int watch(QObject* owner, Watcher watcher) {
    const int id = ++lastId_;
    entries_.push_back({id, owner, owner != nullptr, std::move(watcher)});
    return id;
  }
  void unwatch(int id) {
    for (auto& e : entries_)
      if (e.id == id) e.fn = nullptr;
  }
  int watcherCount() const {
    int n = 0;
    for (const auto& e : entries_)
      if (e.fn && (!e.owned || e.owner)) ++n;
    return n;
  }

 private:
  struct Entry {
    int id;
    QPointer<QObject> owner;
    bool owned;
    Watcher fn;
  };

  void notify() {
    // Watchers may add or remove watchers while running: iterate over a snapshot of ids.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
      auto fn = entries_[i].fn;
      if (!fn || (entries_[i].owned && !entries_[i].owner)) continue;
      fn();
    }
    std::erase_if(entries_, [](const Entry& e) { return !e.fn || (e.owned && !e.owner); });
  }

  T value_{};
  T previous_{};
  std::vector<Entry> entries_;
  int lastId_ = 0;
};
