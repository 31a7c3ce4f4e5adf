/*
 * Gathers events into scripts and hands those scripts to pages, one at a time per page. EventBatch
 * queues serialised calls under a mutex, so senders may add from several threads. EventFeed has no
 * lock around its pages and scripts, so its calls must not overlap. After ran() marks a page idle,
 * next() has to be called again for it to get more.
 */
#include "platform/event_batch.h"

#include <algorithm>
#include <utility>

namespace marlune::platform {

namespace {

// Each call on its own: one listener's failure does not keep the next events away.
constexpr std::string_view kHead =
    "(function () { function e(n, p) { var h = window.__MARLUNE__;"
    " if (h && h.emit) try { h.emit(n, p); } catch (x) { console.error(x); } }\n";
constexpr std::string_view kTail = "})();";

}  // namespace

// A limit of zero events would let take() remove nothing, and the draining loop in next() would
// never end.
EventBatch::EventBatch(std::size_t most_events, std::size_t most_bytes)
    : most_events_(most_events ? most_events : 1), most_bytes_(most_bytes) {}

bool EventBatch::add(std::string_view event, const Json& payload) {
  // Serialised here, on the sender's thread, not on the main thread.
  std::string call = "e(" + json_text(Json(std::string(event))) + "," + json_text(payload) + ");\n";
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
  // True only for the add that finds no taking under way: two adds in a row give true, then false,
  // until a take leaves the queue empty.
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
  // The first call goes in whatever its size, so an oversized event cannot block the queue. With a
  // limit of 100 bytes, calls of 60 and 50 go into separate scripts.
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

EventFeed::Page EventFeed::add_page() {
  // Scripts are numbered for good, first_ being the oldest held: with first_ 7 and two held, a new
  // page starts at 9 and skips both.
  pages_.emplace(++last_page_, PageState{first_ + scripts_.size(), false});
  return last_page_;
}

void EventFeed::remove_page(Page page) {
  pages_.erase(page);
  forget_run();
}

void EventFeed::ran(Page page) {
  if (auto it = pages_.find(page); it != pages_.end()) it->second.running = false;
}

std::vector<EventFeed::Handout> EventFeed::next() {
  std::vector<Handout> out;
  if (pages_.empty()) {
    // With no page to run them, queued events are dropped; emptying the queue also lets the next
    // add() answer true again.
    while (!batch_.take().text.empty()) {
    }
    return out;
  }
  for (bool took = false;; took = true) {
    bool caught_up = false;  // an idle page has had every script
    for (auto& [page, state] : pages_) {
      if (state.running) continue;
      if (state.next < first_ + scripts_.size()) {
        out.push_back({page, scripts_[state.next - first_]});
        ++state.next;
        state.running = true;
      } else {
        caught_up = true;
      }
    }
    // At most one new batch is taken per call, and only when an idle page has run out of scripts.
    if (!caught_up || took) break;
    EventBatch::Script script = batch_.take();
    if (script.text.empty()) break;
    scripts_.push_back(std::make_shared<const std::string>(std::move(script.text)));
  }
  forget_run();
  return out;
}

// Drops the scripts every page has been given.
void EventFeed::forget_run() {
  // Starting from the end means that without pages everything is dropped. With scripts 4 to 6 held
  // and pages at 5 and 7, only 4 goes.
  std::uint64_t least = first_ + scripts_.size();
  for (const auto& [page, state] : pages_) least = std::min(least, state.next);
  while (first_ < least) {
    scripts_.pop_front();
    ++first_;
  }
}

}  // namespace marlune::platform
