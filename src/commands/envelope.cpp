#include "commands/envelope.h"

namespace marlune {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a "\uXXXX" escape at `at`, or -1.
int escape_at(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  int unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    int d = hex_digit(text[i]);
    if (d < 0) return -1;
    unit = unit * 16 + d;
  }
  return unit;
}

bool is_high(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void serialise(std::string& out, const Json& value) {
  nlohmann::detail::serializer<Json> writer(nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                                            Json::error_handler_t::replace);
  writer.dump(value, false, false, 0);
}

std::size_t answer_weight(const Json& value) {
  if (value.is_string()) return value.get_ref<const std::string&>().size();
  if (value.is_array() || value.is_object()) return value.size() * 64;
  return 0;
}

}  // namespace

std::string repair_lone_surrogates(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  std::size_t i = 0;
  while (i < json.size()) {
    char c = json[i];
    if (c != '\\' || i + 1 >= json.size()) {
      out += c;
      ++i;
      continue;
    }
    int unit = escape_at(json, i);
    if (unit < 0) {
      // Any other escape, kept whole so that "\\ud83d" (an escaped backslash) is not read as one.
      out.append(json.substr(i, 2));
      i += 2;
      continue;
    }
    if (is_high(unit) && is_low(escape_at(json, i + 6))) {
      out.append(json.substr(i, 12));
      i += 12;
      continue;
    }
    if (is_high(unit) || is_low(unit)) out += "\\ufffd";
    else out.append(json.substr(i, 6));
    i += 6;
  }
  return out;
}

std::optional<BridgeRequest> parse_bridge_request(std::string_view body) {
  Json message = Json::parse(body, nullptr, false);
  if (message.is_discarded()) message = Json::parse(repair_lone_surrogates(body), nullptr, false);
  if (!message.is_object()) return std::nullopt;
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return std::nullopt;
  BridgeRequest request{cmd->get<std::string>(), Json::object()};
  auto args = message.find("args");
  if (args != message.end()) request.args = std::move(*args);
  return request;
}

std::string envelope_text(const CommandResult& result) {
  std::string out;
  // A long text answer is written into one buffer of about its size: growing the
  // buffer on the way would hold two copies at once.
  const Json& value = result.value();
  if (result.is_ok() && value.is_string()) out.reserve(value.get_ref<const std::string&>().size() + 64);
  if (result.is_ok()) {
    out += "{\"ok\":true,\"value\":";
    serialise(out, result.value());
  } else {
    out += "{\"ok\":false,\"error\":";
    serialise(out, Json(result.error()));
  }
  out += '}';
  return out;
}

bool is_large_answer(const CommandResult& result) {
  constexpr std::size_t kLarge = 256 * 1024;
  return result.is_ok() && answer_weight(result.value()) >= kLarge;
}

}  // namespace marlune
