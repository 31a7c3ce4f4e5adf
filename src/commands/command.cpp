/*
 * Words JSON values for error texts, serialises them, and scans raw text for nesting depth by
 * counting brackets, without building a value.
 */
#include "commands/command.h"

namespace marlune {

std::string json_value_kind(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "boolean `" + json_text(value) + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + json_text(value) + "`";
    case Json::value_t::number_float: return "floating point `" + json_text(value) + "`";
    case Json::value_t::string: return "string " + json_text(value);
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "bytes";
  }
}

std::string json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool json_depth_within_bound(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;  // the escaped character, a quote included
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Counted first, then compared: the 512th open level still passes and the 513th ends the
      // scan.
      if (++depth > kMostJsonDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Closers are not matched to openers by kind, which is left to the parser; one at depth zero
      // is skipped, since the unsigned count would wrap.
      --depth;
    }
  }
  return true;
}

}  // namespace marlune
