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

}  // namespace marlune
