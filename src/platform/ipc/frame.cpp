#include "platform/ipc/frame.h"

#include <QtEndian>

#include <climits>

QByteArray encodeFrame(const Json& message) {
  const std::string body = dumpJson(message);
  QByteArray out(4, '\0');
  qToBigEndian<quint32>(static_cast<quint32>(body.size()), out.data());
  out.append(body.data(), static_cast<qsizetype>(body.size()));
  return out;
}

namespace {

struct Invalid {
  std::string reason;
};

const PlainJson* member(const PlainJson& message, const char* name) {
  const auto it = message.find(name);
  return it == message.end() ? nullptr : &*it;
}

// A required integer member, or an optional one that reads as `absent` when missing.
qint64 integer(const PlainJson& message, const char* name, qint64 min, qint64 max,
               std::optional<qint64> absent = std::nullopt) {
  const PlainJson* v = member(message, name);
  if (!v && absent) return *absent;
  if (!v || !isSignedInteger(*v) || v->get<qint64>() < min || v->get<qint64>() > max)
    throw Invalid{"member \"" + std::string(name) + "\" is not an integer from " + std::to_string(min) + " to " +
                  std::to_string(max)};
  return v->get<qint64>();
}

std::string text(const PlainJson& message, const char* name, std::size_t maxBytes, bool required) {
  const PlainJson* v = member(message, name);
  if (!v && !required) return {};
  if (!v || !v->is_string() || v->get_ref<const std::string&>().size() > maxBytes)
    throw Invalid{"member \"" + std::string(name) + "\" is not a text of at most " + std::to_string(maxBytes) +
                  " bytes"};
  return v->get<std::string>();
}

Json arguments(const PlainJson& message) {
  const PlainJson* v = member(message, "args");
  if (!v || v->is_null()) return nullptr;
  const auto bad = Invalid{"member \"args\" is not null or a list of at most " + std::to_string(maxMessageArguments) +
                           " texts and numbers"};
  if (!v->is_array() || v->size() > maxMessageArguments) throw bad;
  Json out = Json::array();
  for (const PlainJson& item : *v) {
    if (item.is_string())
      out.push_back(item.get<std::string>());
    else if (item.is_number_float())
      out.push_back(item.get<double>());
    else if (isSignedInteger(item))
      out.push_back(item.get<std::int64_t>());
    else
      throw bad;
  }
  return out;
}

Frame decode(const PlainJson& message) {
  if (!message.is_object()) throw Invalid{"a frame is not a JSON object"};
  const std::string type = text(message, "type", 16, true);
  Frame f;
  if (type == "hello") {
    f.type = Frame::Type::hello;
    f.id = integer(message, "id", 0, INT_MAX);
    f.token = text(message, "token", 256, true);
  } else if (type == "ready") {
    f.type = Frame::Type::ready;
  } else if (type == "exit") {
    f.type = Frame::Type::exit;
  } else if (type == "call") {
    f.type = Frame::Type::call;
    f.id = integer(message, "id", LLONG_MIN + 1, LLONG_MAX);
    f.method = text(message, "method", maxMethodNameBytes, true);
    if (f.method.empty()) throw Invalid{"a message needs a name"};
    f.target = static_cast<int>(integer(message, "target", -1, INT_MAX, -1));
    f.from = static_cast<int>(integer(message, "from", -1, INT_MAX, -1));
    f.args = arguments(message);
  } else if (type == "reply") {
    f.type = Frame::Type::reply;
    f.id = integer(message, "id", LLONG_MIN + 1, LLONG_MAX);
    const PlainJson* ok = member(message, "ok");
    if (!ok || !ok->is_boolean()) throw Invalid{"member \"ok\" is not a boolean"};
    f.ok = ok->get<bool>();
    f.error = text(message, "error", 64 * 1024, false);
    if (const PlainJson* ids = member(message, "ids")) {
      if (!ids->is_array() || ids->size() > 1024) throw Invalid{"member \"ids\" is not a list of window ids"};
      for (const PlainJson& id : *ids) {
        if (!isSignedInteger(id) || id.get<qint64>() < 0 || id.get<qint64>() > INT_MAX)
          throw Invalid{"member \"ids\" is not a list of window ids"};
        f.ids.push_back(id.get<int>());
      }
    }
  } else if (type == "list") {
    f.type = Frame::Type::list;
    f.id = integer(message, "id", LLONG_MIN + 1, LLONG_MAX);
  } else {
    throw Invalid{"unknown frame type \"" + type + "\""};
  }
  return f;
}

}  // namespace

std::variant<Frame, std::string> decodeFrame(const PlainJson& message) {
  try {
    return decode(message);
  } catch (const Invalid& e) {
    return e.reason;
  }
}

void FrameReader::feed(const QByteArray& bytes) { buffer_.append(bytes); }

std::optional<Frame> FrameReader::next() {
  for (;;) {
    if (discarding_ > 0) {
      const auto n = std::min<quint64>(discarding_, static_cast<quint64>(buffer_.size()));
      buffer_.remove(0, static_cast<qsizetype>(n));
      discarding_ -= n;
      if (discarding_ > 0) return std::nullopt;
    }
    if (buffer_.size() < 4) return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(buffer_.constData());
    if (length > maxBytes_) {
      errors_.push_back("frame of " + std::to_string(length) + " bytes exceeds the limit of " +
                        std::to_string(maxBytes_));
      buffer_.remove(0, 4);
      discarding_ = length;
      continue;
    }
    if (static_cast<quint64>(buffer_.size()) < 4ull + length) return std::nullopt;
    const std::string_view body(buffer_.constData() + 4, length);
    std::variant<Frame, std::string> decoded;
    try {
      decoded = decodeFrame(parseJsonInput<PlainJson>(body, {maxBytes_, 64}));
    } catch (const JsonInputError& e) {
      decoded = std::string("malformed frame: ") + e.what();
    }
    buffer_.remove(0, 4 + static_cast<qsizetype>(length));
    if (auto* frame = std::get_if<Frame>(&decoded)) return std::move(*frame);
    errors_.push_back(std::get<std::string>(decoded));
  }
}

std::vector<std::string> FrameReader::takeErrors() { return std::exchange(errors_, {}); }
