// The frame reader: any byte stream, split anywhere, gives the same checked frames and never
// more than the limits allow.

#include "platform/ipc/frame.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

  FrameReader whole;
  whole.feed(bytes);
  std::vector<std::string> frames;
  while (auto frame = whole.next()) frames.push_back(frame->method + frame->token + frame->error);

  // The same stream a byte at a time reads the same frames.
  FrameReader trickle;
  std::size_t seen = 0;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    trickle.feed(bytes.mid(i, 1));
    while (auto frame = trickle.next()) {
      if (seen >= frames.size() || frames[seen] != frame->method + frame->token + frame->error) __builtin_trap();
      ++seen;
    }
  }
  if (seen != frames.size()) __builtin_trap();

  // The bytes as one frame's body, read into either JSON type.
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  try {
    const PlainJson plain = parseJsonInput<PlainJson>(body);
    const auto decoded = decodeFrame(plain);
    if (const Frame* f = std::get_if<Frame>(&decoded)) encodeFrame(f->args);
    const Json ordered = parseJsonInput<Json>(body);
    if (ordered.size() != plain.size()) __builtin_trap();
  } catch (const JsonInputError&) {
  }
  return 0;
}
