#pragma once
// The wire format between windows: a 4-byte big-endian length followed by compact JSON.

#include "core/json.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

inline constexpr quint32 maxFrameBytes = 1024 * 1024;

QByteArray encodeFrame(const Json& message);

// Splits a byte stream into frames. Oversize and malformed frames are skipped and reported
// through errors(), so one bad frame never takes down the reader.
class FrameReader {
 public:
  void feed(const QByteArray& bytes);
  // The next complete, well-formed message, if any.
  std::optional<Json> next();
  std::vector<std::string> takeErrors();

 private:
  QByteArray buffer_;
  quint64 discarding_ = 0;  // bytes still to drop from an oversize frame
  std::vector<std::string> errors_;
};
