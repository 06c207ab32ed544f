#include "core/json.h"

#include <charconv>
#include <cmath>
#include <limits>

std::string formatReal(double value) {
  if (!std::isfinite(value)) throw std::invalid_argument("a real must be finite to be written as JSON");
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc{}) throw std::runtime_error("could not format a real");
  std::string text(buf, end);
  // to_chars writes exponents as "e-07" / "e+21": drop the sign "+" and leading zeros.
  if (auto e = text.find('e'); e != std::string::npos) {
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    bool negative = false;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
      negative = exponent[0] == '-';
      exponent.erase(0, 1);
    }
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return mantissa + "e" + (negative ? "-" : "") + exponent;
  }
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

std::string quoteJson(const std::string& text) { return Json(text).dump(); }

std::string jsonTypeName(const Json& value) {
  if (value.is_number_float()) return "double";
  if (value.is_number_integer()) return "int";
  return value.type_name();
}

JsonTypeError jsonTypeError(const std::string& actual, const std::string& expected, const std::string& context) {
  std::string text = "type '" + actual + "' is not a subtype of type '" + expected + "'";
  if (!context.empty()) text += " (" + context + ")";
  return JsonTypeError(text);
}

std::optional<std::int64_t> jsonInteger(const Json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
  return value.get<std::int64_t>();
}
