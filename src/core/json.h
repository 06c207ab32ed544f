#pragma once
// JSON helpers: our own writer for reals, and typed reads that fail with a clear message.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

using Json = nlohmann::ordered_json;
// The plain JSON type: members sorted by name, inserted in logarithmic time. Frames and documents
// from other processes are read into it, so that parsing stays linear whatever their shape.
using PlainJson = nlohmann::json;

// A value of the wrong JSON type, or a missing member that must be present.
class JsonTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The shortest decimal text that reads back as exactly `value`, always showing a fraction or
// an exponent: 1.0 -> "1.0", 0.98 -> "0.98", 1e-7 -> "1e-7", 1e21 -> "1e21".
std::string formatReal(double value);

// Quotes and escapes a text as a JSON string.
std::string quoteJson(const std::string& text);

// The JSON type name of a value, for messages ("string", "number", ...).
std::string jsonTypeName(const Json& value);

// The error for a value of the wrong type: "type '<actual>' is not a subtype of type '<expected>'",
// followed by " (<context>)" when there is a context.
JsonTypeError jsonTypeError(const std::string& actual, const std::string& expected, const std::string& context = {});

// The value as a 64-bit integer; nothing when it is not an integer or lies beyond the 64-bit range.
std::optional<std::int64_t> jsonInteger(const Json& value);
// A JSON text from outside the process that is malformed, too large or nested too deeply.
class JsonInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bounds on a JSON text read from outside: its size in bytes and how deep arrays and objects nest.
struct JsonLimits {
  std::size_t maxBytes = 1024 * 1024;
  int maxDepth = 64;
};

// Parses a JSON text from outside the process within `limits`; throws JsonInputError otherwise.
// Time and stack use stay linear in the text's size for either JSON type: the parser keeps its
// own stack, and members of an insertion-ordered object are found through an index while it
// is built. A name that repeats keeps its first place and takes the last value.
template <typename JsonType>
JsonType parseJsonInput(std::string_view text, const JsonLimits& limits = {});
extern template PlainJson parseJsonInput<PlainJson>(std::string_view, const JsonLimits&);
extern template Json parseJsonInput<Json>(std::string_view, const JsonLimits&);

// Whether a JSON integer fits a signed 64-bit integer (unsigned literals above it do not).
template <typename JsonType>
bool isSignedInteger(const JsonType& value) {
  return value.is_number_integer() &&
         !(value.is_number_unsigned() && value.template get<std::uint64_t>() > std::uint64_t(INT64_MAX));
}

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool isValidUtf8(std::string_view text);

// A JSON text for any value, with invalid UTF-8 in texts replaced instead of failing.
std::string dumpJson(const Json& value);
