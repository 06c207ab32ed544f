#pragma once
// The wire format between windows: a 4-byte big-endian length followed by compact JSON. Every
// frame is checked for type and shape before anything acts on it.

#include "core/json.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <variant>
#include <vector>

inline constexpr quint32 maxFrameBytes = 1024 * 1024;
// Before a connection has identified itself it may only say hello, which is short.
inline constexpr quint32 maxHelloFrameBytes = 4096;
// A message carries no argument, or a short list of texts and numbers.
inline constexpr std::size_t maxMessageArguments = 16;
inline constexpr std::size_t maxMethodNameBytes = 256;

// One checked frame. Which members mean something depends on the type.
struct Frame {
  enum class Type { hello, ready, call, reply, list, exit };
  Type type = Type::exit;
  qint64 id = 0;          // hello: the window id; call, reply, list: the call id
  std::string token;      // hello
  int target = -1;        // call, from a window to the host
  int from = -1;          // call, from the host to a window
  std::string method;     // call
  Json args;              // call: null, or a list of at most maxMessageArguments texts and numbers
  bool ok = false;        // reply
  std::string error;      // reply
  std::vector<int> ids;   // reply to list
};

QByteArray encodeFrame(const Json& message);

// Checks a parsed frame; the reason when it is not one we understand.
std::variant<Frame, std::string> decodeFrame(const PlainJson& message);

// Splits a byte stream into checked frames. Oversize, malformed and ill-shaped frames are
// skipped and reported through errors(), so one bad frame never takes down the reader.
class FrameReader {
 public:
  explicit FrameReader(quint32 maxBytes = maxFrameBytes) : maxBytes_(maxBytes) {}
  void setMaxBytes(quint32 maxBytes) { maxBytes_ = maxBytes; }

  void feed(const QByteArray& bytes);
  // The next complete, well-formed frame, if any.
  std::optional<Frame> next();
  std::vector<std::string> takeErrors();

 private:
  QByteArray buffer_;
  quint32 maxBytes_;
  quint64 discarding_ = 0;  // bytes still to drop from an oversize frame
  std::vector<std::string> errors_;
};
