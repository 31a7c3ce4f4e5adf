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

std::string dumped(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A place at or just before `at` where the serialiser's UTF-8 decoder is between
// sequences whatever came before: before a byte that starts a sequence (or stands
// alone), or after three continuation bytes, which end any sequence. Each piece then
// gets exactly the replacements the whole text would.
std::size_t piece_end(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  for (std::size_t p = at; p + 4 > at; --p) {
    if (!is_continuation(text[p])) return p;
  }
  return at;  // text[at - 3 .. at] are all continuation bytes
}

// A long text is serialised a piece at a time straight into `out`, so that no second
// text of the answer's size is held beside it.
void append_string(std::string& out, const std::string& text) {
  constexpr std::size_t kPiece = 1 << 20;
  if (text.size() <= kPiece) {
    out += dumped(Json(text));
    return;
  }
  out += '"';
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = piece_end(text, at + kPiece);
    const std::string piece = dumped(Json(text.substr(at, end - at)));
    out.append(piece, 1, piece.size() - 2);  // without its quotes
    at = end;
  }
  out += '"';
}

void serialise(std::string& out, const Json& value) {
  if (value.is_string()) append_string(out, value.get_ref<const std::string&>());
  else out += dumped(value);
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
  if (!json_depth_within_bound(body)) return std::nullopt;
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
