// Work on files, one path at a time: what is given for one path runs one piece after
// another, in the order given, off the calling thread; work for different paths runs
// side by side. A path is forgotten as soon as nothing is queued for it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace marlune {

// Starts `task` on the worker pool and returns at once.
using TaskRunner = std::function<void(std::function<void()> task)>;

class PathQueue {
 public:
  explicit PathQueue(TaskRunner run);

  // Queues `work` behind what is queued for `path`, through the runner.
  void post(const std::string& path, std::function<void()> work);

  // Runs `work` now, on the calling thread, when nothing is queued for `path`; else
  // queues it as post() does.
  void run_or_post(const std::string& path, std::function<void()> work);

  // How many paths have work queued or running.
  std::size_t paths_in_use() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace marlune
