#include "platform/ipc/frame.h"

#include <QtEndian>

QByteArray encodeFrame(const Json& message) {
  const std::string body = message.dump();
  QByteArray out(4, '\0');
  qToBigEndian<quint32>(static_cast<quint32>(body.size()), out.data());
  out.append(body.data(), static_cast<qsizetype>(body.size()));
  return out;
}

void FrameReader::feed(const QByteArray& bytes) { buffer_.append(bytes); }

std::optional<Json> FrameReader::next() {
  for (;;) {
    if (discarding_ > 0) {
      const auto n = std::min<quint64>(discarding_, static_cast<quint64>(buffer_.size()));
      buffer_.remove(0, static_cast<qsizetype>(n));
      discarding_ -= n;
      if (discarding_ > 0) return std::nullopt;
    }
    if (buffer_.size() < 4) return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(buffer_.constData());
    if (length > maxFrameBytes) {
      errors_.push_back("frame of " + std::to_string(length) + " bytes exceeds the limit of " +
                        std::to_string(maxFrameBytes));
      buffer_.remove(0, 4);
      discarding_ = length;
      continue;
    }
    if (static_cast<quint64>(buffer_.size()) < 4ull + length) return std::nullopt;
    const QByteArray body = buffer_.mid(4, length);
    buffer_.remove(0, 4 + static_cast<qsizetype>(length));
    Json message = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (message.is_discarded() || !message.is_object()) {
      errors_.push_back("malformed frame");
      continue;
    }
    return message;
  }
}

std::vector<std::string> FrameReader::takeErrors() { return std::exchange(errors_, {}); }
