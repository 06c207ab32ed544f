#pragma once
// Files of recorded kernel input events (`struct input_event`), as tappora-input reads them in
// place of a device.

#include <linux/input.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

struct RecordedEvent {
  std::uint16_t type;
  std::uint16_t code;
  std::int32_t value;
};

// Presses (1), releases (0) and repeats (2) of keys, each followed by a sync report as a device sends it.
inline QByteArray recordedEvents(const std::vector<RecordedEvent>& events) {
  QByteArray out;
  auto put = [&out](std::uint16_t type, std::uint16_t code, std::int32_t value) {
    input_event ev{};
    ev.type = type;
    ev.code = code;
    ev.value = value;
    out.append(reinterpret_cast<const char*>(&ev), sizeof ev);
  };
  for (const RecordedEvent& e : events) {
    put(e.type, e.code, e.value);
    put(EV_SYN, SYN_REPORT, 0);
  }
  return out;
}

inline RecordedEvent keyEvent(std::uint16_t code, std::int32_t value) { return {EV_KEY, code, value}; }

inline bool writeRecording(const QString& path, const std::vector<RecordedEvent>& events) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(recordedEvents(events)) >= 0;
}
