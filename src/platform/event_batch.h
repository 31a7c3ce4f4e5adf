// Events on their way to the pages. Each goes as its own call of the page's
// window.__MARLUNE__.emit(name, payload), in order, but many calls share one script:
// a burst (thousands of folder changes) would otherwise be one script run per event
// and page, and hold the main thread and the pages' script thread for seconds.
#pragma once

#include "commands/command.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace marlune::platform {

class EventBatch {
 public:
  // A script carries at most `most_events` calls and, past its first, `most_bytes` of them.
  explicit EventBatch(std::size_t most_events = 500, std::size_t most_bytes = 256 << 10);

  // Queues one event; from any thread. Answers true when the caller must arrange a
  // take(): nothing was waiting, and no take is on its way.
  bool add(std::string_view event, const Json& payload);

  struct Script {
    std::string text;    // empty: nothing was waiting
    std::size_t events = 0;
    bool more = false;   // events are left: take again (a later turn of the loop)
  };
  // The next script, with the events that waited longest. When none are left, the next
  // add() answers true again.
  Script take();

 private:
  const std::size_t most_events_;
  const std::size_t most_bytes_;
  std::mutex mutex_;
  std::deque<std::string> calls_;
  bool taking_ = false;
};

}  // namespace marlune::platform
