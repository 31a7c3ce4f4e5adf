// Events on their way to the pages. Each goes as its own call of the page's
// window.__MARLUNE__.emit(name, payload), in order, but many calls share one script:
// a burst (thousands of folder changes) would otherwise be one script run per event
// and page, and hold the main thread and the pages' script thread for seconds.
#pragma once

#include "commands/command.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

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

// The scripts of a batch handed to every page at the pace that page runs them: a page
// is given its next script once it has run the one before. All the pages share one web
// process, and a burst handed out at once (50,000 folder changes) queued there ahead of
// the answers to every page's own calls, for seconds. Each page has at most one script
// on its way; a page slow to run them holds up no other. Main thread only.
class EventFeed {
 public:
  using Page = std::uint64_t;
  explicit EventFeed(EventBatch& batch) : batch_(batch) {}

  // A page that gets the events taken from the batch from now on.
  Page add_page();
  // A page gone: it is owed nothing more.
  void remove_page(Page page);
  // The page has run the script it was last given.
  void ran(Page page);

  struct Handout {
    Page page;
    std::shared_ptr<const std::string> script;
  };
  // What to run now: the next script of each page that has none on its way. A script is
  // taken from the batch (one at most) when such a page has had every one taken so far.
  // Without pages the waiting events are dropped: nobody listens.
  std::vector<Handout> next();

  // Scripts taken and not yet run by every page.
  std::size_t held() const { return scripts_.size(); }

 private:
  struct PageState {
    std::uint64_t next = 0;  // the number of the page's next script
    bool running = false;
  };
  void forget_run();

  EventBatch& batch_;
  std::deque<std::shared_ptr<const std::string>> scripts_;
  std::uint64_t first_ = 0;  // the number of scripts_.front()
  std::map<Page, PageState> pages_;
  Page last_page_ = 0;
};

}  // namespace marlune::platform
