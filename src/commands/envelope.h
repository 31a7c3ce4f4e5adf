// The bridge's two texts: the request a page posts ({cmd, args}) and the envelope the
// host answers ({ok, value} or {ok: false, error}). Neither step throws.
#pragma once

#include "commands/command.h"

#include <optional>
#include <string>
#include <string_view>

namespace marlune {

struct BridgeRequest {
  std::string name;
  Json args;
};

// The page's JSON may hold lone UTF-16 surrogate escapes (a title such as "Trip \ud83d"
// read from a file): each one becomes U+FFFD instead of failing the whole request.
std::string repair_lone_surrogates(std::string_view json);

// The request, or nothing when the body is not {cmd: text, ...}.
std::optional<BridgeRequest> parse_bridge_request(std::string_view body);

// The envelope as response text, serialised straight from the result (no copy of the
// value into an envelope first). Bytes that are not UTF-8 become U+FFFD.
std::string envelope_text(const CommandResult& result);

// Whether serialising the answer would hold the main thread noticeably: long texts
// and long lists (a read file, a big listing) go to a worker.
bool is_large_answer(const CommandResult& result);

}  // namespace marlune
