// What every native command answers: a JSON value, or a plain error text.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace marlune {

using Json = nlohmann::ordered_json;

class CommandResult {
 public:
  static CommandResult ok(Json value = nullptr) { return CommandResult(std::move(value), {}, true); }
  static CommandResult fail(std::string error) { return CommandResult(nullptr, std::move(error), false); }

  bool is_ok() const { return ok_; }
  const Json& value() const { return value_; }
  const std::string& error() const { return error_; }

 private:
  CommandResult(Json value, std::string error, bool ok)
      : value_(std::move(value)), error_(std::move(error)), ok_(ok) {}

  Json value_;
  std::string error_;
  bool ok_;
};

// How a JSON value is named in an argument-type error ("string \"x\"", "integer `3`",
// "sequence", "map", ...): the wording every argument check of the bridge shares.
std::string json_value_kind(const Json& value);

// How deep arrays and objects may nest in any JSON text the host reads: a deeper text
// is malformed. Copying and serialising a value recurse once per level, so a value
// nested deeper must never be built.
inline constexpr std::size_t kMostJsonDepth = 512;

// Whether no array or object in `text` nests deeper than kMostJsonDepth, brackets
// inside strings aside. One pass, without recursion; checked before a text is parsed.
bool json_depth_within_bound(std::string_view text);

// `text` parsed without throwing: a discarded value when it is not JSON or nests deeper
// than kMostJsonDepth.
inline Json parse_bounded_json(std::string_view text) {
  if (!json_depth_within_bound(text)) return Json(Json::value_t::discarded);
  return Json::parse(text, nullptr, false);
}

// The JSON text of `value`, never throwing: a byte that is not UTF-8 inside a string
// (a file name, an environment value) becomes U+FFFD instead of ending the program
// in a WebKit callback or on a watcher thread.
std::string json_text(const Json& value);

}  // namespace marlune
