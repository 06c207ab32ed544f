#pragma once
// An insertion-ordered map from key to the local time text of its latest press.

#include "core/key_code.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

class KeyMap {
 public:
  using Entry = std::pair<Key, std::string>;

  // Sets the time of `key`; a key already present keeps its place.
  void put(Key key, std::string time) {
    if (auto it = find(key); it != entries_.end())
      it->second = std::move(time);
    else
      entries_.emplace_back(key, std::move(time));
  }
  bool remove(Key key) {
    auto it = find(key);
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
  }
  bool contains(Key key) const { return find(key) != entries_.end(); }
  const std::string* timeOf(Key key) const {
    auto it = find(key);
    return it == entries_.end() ? nullptr : &it->second;
  }
  template <typename Pred>
  void removeIf(Pred pred) {
    std::erase_if(entries_, [&](const Entry& e) { return pred(e.first); });
  }
  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  bool operator==(const KeyMap&) const = default;

 private:
  std::vector<Entry>::iterator find(Key key) {
    return std::find_if(entries_.begin(), entries_.end(), [key](const Entry& e) { return e.first == key; });
  }
  std::vector<Entry>::const_iterator find(Key key) const {
    return std::find_if(entries_.begin(), entries_.end(), [key](const Entry& e) { return e.first == key; });
  }
  std::vector<Entry> entries_;
};
