#include "commands/path_queue.h"

#include <deque>
#include <filesystem>
#include <mutex>
#include <unordered_map>

namespace marlune {

struct PathQueue::State : std::enable_shared_from_this<State> {
  TaskRunner run;
  mutable std::mutex mutex;
  // A path is here while work for it runs or waits; what waits is in its list.
  std::unordered_map<std::string, std::deque<std::function<void()>>> queues;

  // Runs the path's work until none is left, then forgets the path.
  void drain(const std::string& key) {
    for (;;) {
      std::function<void()> work;
      {
        std::lock_guard lock(mutex);
        auto it = queues.find(key);
        if (it->second.empty()) {
          queues.erase(it);
          return;
        }
        work = std::move(it->second.front());
        it->second.pop_front();
      }
      try {
        work();
      } catch (...) {
        // The work answers for itself; the queue goes on with the next.
      }
    }
  }

  void start_drain(const std::string& key) {
    run([self = shared_from_this(), key] { self->drain(key); });
  }
};

namespace {

// Two spellings of one path ("a//b", "a/./b") share a queue.
std::string key_of(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

}  // namespace

PathQueue::PathQueue(TaskRunner run) : state_(std::make_shared<State>()) { state_->run = std::move(run); }

void PathQueue::post(const std::string& path, std::function<void()> work) {
  const std::string key = key_of(path);
  bool fresh;
  {
    std::lock_guard lock(state_->mutex);
    auto [it, inserted] = state_->queues.try_emplace(key);
    it->second.push_back(std::move(work));
    fresh = inserted;
  }
  if (fresh) state_->start_drain(key);
}

void PathQueue::run_or_post(const std::string& path, std::function<void()> work) {
  const std::string key = key_of(path);
  {
    std::lock_guard lock(state_->mutex);
    auto [it, inserted] = state_->queues.try_emplace(key);
    if (!inserted) {
      it->second.push_back(std::move(work));
      return;
    }
  }
  try {
    work();
  } catch (...) {
  }
  bool more;
  {
    std::lock_guard lock(state_->mutex);
    auto it = state_->queues.find(key);
    more = !it->second.empty();
    if (!more) state_->queues.erase(it);
  }
  if (more) state_->start_drain(key);
}

std::size_t PathQueue::paths_in_use() const {
  std::lock_guard lock(state_->mutex);
  return state_->queues.size();
}

}  // namespace marlune
