#pragma once
// An insertion-ordered map from key to the local time text of its latest press, with what the band
// needs to know of that press.

#include "core/key_code.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// How a key's latest press came about.
struct KeyPress {
  // The key is the layout's AltGr (reported as Right Alt): it chooses characters, it makes no shortcut.
  bool altGraph = false;
  // Control, Alt (not AltGr) or Meta was held down when the key was pressed.
  bool withShortcutModifier = false;
  // The modifier keys held down at the press, one bit per entry of modifierKeys.
  std::uint16_t modifiers = 0;
  // How many times in a row the key was pressed with these modifiers while it stayed on show.
  int repeat = 1;
  bool operator==(const KeyPress&) const = default;
};

class KeyMap {
 public:
  using Entry = std::pair<Key, std::string>;

  // Sets the time of `key`; a key already present keeps its place.
  void put(Key key, std::string time, KeyPress press = {}) {
    if (auto it = find(key); it != entries_.end()) {
      it->second = std::move(time);
      presses_[index(it)] = press;
    } else {
      entries_.emplace_back(key, std::move(time));
      presses_.push_back(press);
    }
  }
  bool remove(Key key) {
    auto it = find(key);
    if (it == entries_.end()) return false;
    presses_.erase(presses_.begin() + static_cast<std::ptrdiff_t>(index(it)));
    entries_.erase(it);
    return true;
  }
  bool contains(Key key) const { return find(key) != entries_.end(); }
  const std::string* timeOf(Key key) const {
    auto it = find(key);
    return it == entries_.end() ? nullptr : &it->second;
  }
  // The press of a key in the map; a default press for a key that is not.
  KeyPress pressOf(Key key) const {
    auto it = find(key);
    return it == entries_.end() ? KeyPress{} : presses_[index(it)];
  }
  template <typename Pred>
  void removeIf(Pred pred) {
    for (std::size_t i = entries_.size(); i-- > 0;)
      if (pred(entries_[i].first)) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        presses_.erase(presses_.begin() + static_cast<std::ptrdiff_t>(i));
      }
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
  std::size_t index(std::vector<Entry>::const_iterator it) const {
    return static_cast<std::size_t>(it - entries_.begin());
  }
  std::vector<Entry> entries_;
  std::vector<KeyPress> presses_;  // beside entries_, index for index
};
