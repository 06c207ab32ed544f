#include "core/json.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <vector>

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

namespace {

// Builds a document from the parser's events, refusing nesting beyond a depth. The parser
// itself keeps no recursion; this builder keeps its open containers on a stack of its own.
template <typename JsonType>
class LimitedBuilder {
 public:
  using string_t = typename JsonType::string_t;
  static constexpr bool ordered = std::is_same_v<JsonType, nlohmann::ordered_json>;

  LimitedBuilder(JsonType& root, int maxDepth) : root_(root), maxDepth_(maxDepth) {}

  bool null() { return add(JsonType(nullptr)); }
  bool boolean(bool v) { return add(JsonType(v)); }
  bool number_integer(typename JsonType::number_integer_t v) { return add(JsonType(v)); }
  bool number_unsigned(typename JsonType::number_unsigned_t v) { return add(JsonType(v)); }
  bool number_float(typename JsonType::number_float_t v, const string_t&) { return add(JsonType(v)); }
  bool string(string_t& v) { return add(JsonType(std::move(v))); }
  bool binary(typename JsonType::binary_t& v) { return add(JsonType::binary(std::move(v))); }

  bool start_object(std::size_t) { return open(JsonType::object()); }
  bool start_array(std::size_t) { return open(JsonType::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(string_t& name) {
    stack_.back().key = std::move(name);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error = e.what();
    return false;
  }

  std::string error;

 private:
  struct Level {
    JsonType* value;
    string_t key;                                        // the member being read, in an object
    std::unordered_map<string_t, std::size_t> index;     // ordered objects: name -> position
  };

  bool open(JsonType container) {
    if (static_cast<int>(stack_.size()) >= maxDepth_) {
      error = "nested deeper than " + std::to_string(maxDepth_) + " levels";
      return false;
    }
    JsonType* placed = place(std::move(container));
    stack_.push_back({placed, {}, {}});
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
  bool add(JsonType value) {
    place(std::move(value));
    return true;
  }

  // Puts a value where the parser is: the root, the end of the open array, or the open member.
  JsonType* place(JsonType value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Level& level = stack_.back();
    if (level.value->is_array()) {
      auto& items = level.value->template get_ref<typename JsonType::array_t&>();
      items.push_back(std::move(value));
      return &items.back();
    }
    auto& members = level.value->template get_ref<typename JsonType::object_t&>();
    if constexpr (ordered) {
      auto& list = static_cast<typename JsonType::object_t::Container&>(members);
      const auto [at, added] = level.index.try_emplace(level.key, list.size());
      if (!added) {
        list[at->second].second = std::move(value);
        return &list[at->second].second;
      }
      list.emplace_back(std::move(level.key), std::move(value));
      return &list.back().second;
    } else {
      JsonType& slot = members[std::move(level.key)];
      slot = std::move(value);
      return &slot;
    }
  }

  JsonType& root_;
  int maxDepth_;
  std::vector<Level> stack_;
};

}  // namespace

template <typename JsonType>
JsonType parseJsonInput(std::string_view text, const JsonLimits& limits) {
  if (text.size() > limits.maxBytes)
    throw JsonInputError("a JSON text of " + std::to_string(text.size()) + " bytes exceeds the limit of " +
                         std::to_string(limits.maxBytes));
  JsonType root;
  LimitedBuilder<JsonType> builder(root, limits.maxDepth);
  if (!JsonType::sax_parse(text.begin(), text.end(), &builder)) throw JsonInputError(builder.error);
  return root;
}

template PlainJson parseJsonInput<PlainJson>(std::string_view, const JsonLimits&);
template Json parseJsonInput<Json>(std::string_view, const JsonLimits&);

std::string dumpJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    std::uint32_t code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    static constexpr std::uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}
