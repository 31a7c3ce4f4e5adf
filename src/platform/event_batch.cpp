#include "platform/event_batch.h"

#include <utility>

namespace marlune::platform {

namespace {

// Each call on its own: one listener's failure does not keep the next events away.
constexpr std::string_view kHead =
    "(function () { function e(n, p) { var h = window.__MARLUNE__;"
    " if (h && h.emit) try { h.emit(n, p); } catch (x) { console.error(x); } }\n";
constexpr std::string_view kTail = "})();";

}  // namespace

EventBatch::EventBatch(std::size_t most_events, std::size_t most_bytes)
    : most_events_(most_events ? most_events : 1), most_bytes_(most_bytes) {}

bool EventBatch::add(std::string_view event, const Json& payload) {
  // Serialised here, on the sender's thread, not on the main thread.
  std::string call = "e(" + json_text(Json(std::string(event))) + "," + json_text(payload) + ");\n";
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
  return !std::exchange(taking_, true);
}

EventBatch::Script EventBatch::take() {
  std::lock_guard lock(mutex_);
  Script script;
  if (calls_.empty()) {
    taking_ = false;
    return script;
  }
  script.text = kHead;
  std::size_t bytes = 0;
  while (!calls_.empty() && script.events < most_events_ && (script.events == 0 || bytes + calls_.front().size() <= most_bytes_)) {
    bytes += calls_.front().size();
    script.text += calls_.front();
    calls_.pop_front();
    ++script.events;
  }
  script.text += kTail;
  script.more = !calls_.empty();
  taking_ = script.more;
  return script;
}

}  // namespace marlune::platform
