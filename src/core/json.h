#pragma once
// JSON helpers: our own writer for reals, and typed reads that fail with a clear message.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

using Json = nlohmann::ordered_json;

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
