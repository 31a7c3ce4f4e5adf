/*
 * Work, immediate or delayed, is counted in outstanding_ before asio gets it and uncounted after
 * it returns or throws. finish() waits for zero, within its bound, then stops and joins the
 * threads. Once that has happened, a further finish(), the destructor's included, just reports the
 * count.
 */
#include "core/worker_pool.h"

#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <cstdio>
#include <exception>
#include <memory>

namespace marlune {

namespace {

void run_guarded(const std::function<void()>& work) {
  // An exception out of a pool thread would end the program.
  try {
    work();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "a background task failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "a background task failed\n");
  }
}

}  // namespace

WorkerPool::WorkerPool(std::size_t threads) : pool_(threads) {}

WorkerPool::~WorkerPool() { finish(std::chrono::milliseconds(0)); }

void WorkerPool::post(std::function<void()> work) {
  {
    // Counted before the hand-over, or a quick worker could reach done_one() first and wrap the
    // unsigned count.
    std::lock_guard lock(mutex_);
    ++outstanding_;
  }
  asio::post(pool_, [this, work = std::move(work)] {
    run_guarded(work);
    // Work that posts more has already raised the count, say 1, 2, then 1 here, so finish() keeps
    // waiting.
    done_one();
  });
}

void WorkerPool::post_after(std::function<void()> work, std::chrono::milliseconds delay) {
  if (delay.count() <= 0) {
    post(std::move(work));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    ++outstanding_;
  }
  auto timer = std::make_shared<asio::steady_timer>(pool_.get_executor(), delay);
  // The handler holds the timer because destroying it would cancel the wait.
  timer->async_wait([this, timer, work = std::move(work)](const std::error_code& error) {
    if (!error) run_guarded(work);
    done_one();
  });
}

void WorkerPool::done_one() {
  std::lock_guard lock(mutex_);
  if (--outstanding_ == 0) idle_.notify_all();
}

std::size_t WorkerPool::outstanding() const {
  std::lock_guard lock(mutex_);
  return outstanding_;
}

bool WorkerPool::finish(std::chrono::milliseconds most) {
  bool all_ran;
  {
    std::unique_lock lock(mutex_);
    if (finished_) return outstanding_ == 0;
    all_ran = idle_.wait_for(lock, most, [this] { return outstanding_ == 0; });
    finished_ = true;
  }
  // The mutex must be free here: join() waits for running tasks, which lock it in done_one().
  pool_.stop();
  pool_.join();
  return all_ran;
}

}  // namespace marlune
