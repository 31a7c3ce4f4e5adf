// The program's worker threads. Work that was handed over before the program ends is
// still done at the end, within a bound: a file write queued behind a slow one must not
// be dropped just because the pages' save wait ran out.
#pragma once

#include <asio/thread_pool.hpp>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace marlune {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs `work` on a worker; an exception out of it is reported and goes no further.
  void post(std::function<void()> work);
  // The same once `delay` has passed.
  void post_after(std::function<void()> work, std::chrono::milliseconds delay);

  // Waits until every piece of work posted so far (and what it posts in turn) has run,
  // or `most` has passed, then stops the workers. Work not started by then is dropped.
  // Answers whether everything ran.
  bool finish(std::chrono::milliseconds most);

  // Work posted and not yet run to its end.
  std::size_t outstanding() const;

 private:
  void done_one();

  asio::thread_pool pool_;
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::size_t outstanding_ = 0;
  bool finished_ = false;
};

}  // namespace marlune
