/*
 * Each request becomes a shared PendingPick, held in g_waiting until its dialog answers or closing
 * takes it out. Both ways end in answer(), where the first one wins. No callback runs with the
 * mutex held.
 */
#include "platform/pending_picks.h"

#include "platform/main_queue.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace marlune::platform {

namespace {

using Paths = std::vector<std::string>;

struct PendingPick {
  PickDone done;
  std::atomic<bool> answered{false};
  void answer(std::optional<Paths> paths) {
    if (!answered.exchange(true)) done(std::move(paths));
  }
};

std::mutex g_waiting_mutex;
std::set<std::shared_ptr<PendingPick>> g_waiting;
bool g_closed = false;

}  // namespace

void wait_for_pick(std::function<void(PickShown)> show, PickDone done) {
  auto pick = std::make_shared<PendingPick>();
  pick->done = std::move(done);
  {
    std::unique_lock lock(g_waiting_mutex);
    if (g_closed) {
      // Unlocked first, since done may ask for another pick, which would lock this same mutex
      // again.
      lock.unlock();
      pick->answer(std::nullopt);
      return;
    }
    g_waiting.insert(pick);
  }
  auto finish = [pick](std::optional<Paths> paths) {
    {
      std::lock_guard lock(g_waiting_mutex);
      g_waiting.erase(pick);
    }
    pick->answer(std::move(paths));
  };
  post_to_main([show = std::move(show), finish]() mutable { show([finish](Paths paths) { finish(std::move(paths)); }); });
}

void close_waiting_picks() {
  std::set<std::shared_ptr<PendingPick>> waiting;
  {
    std::lock_guard lock(g_waiting_mutex);
    // Set under the same lock as the swap, so a pick racing with it is either taken here or sees
    // the flag.
    g_closed = true;
    waiting.swap(g_waiting);
  }
  for (const auto& pick : waiting) pick->answer(std::nullopt);
}

}  // namespace marlune::platform
