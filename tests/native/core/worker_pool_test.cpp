#include "core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace marlune {
namespace {

using namespace std::chrono_literals;

// One worker held by a first piece of work until the test lets it go, so the rest is
// surely still queued when the pool is told to finish.
struct HeldPool {
  WorkerPool pool{1};
  std::promise<void> release;
  HeldPool() {
    auto released = release.get_future().share();
    pool.post([released] { released.wait(); });
  }
};

TEST(WorkerPool, FinishingRunsWhatWasQueuedBehindSlowWork) {
  HeldPool held;
  std::atomic<int> ran{0};
  for (int i = 0; i < 4; ++i) held.pool.post([&ran] { ++ran; });
  auto finished = std::async(std::launch::async, [&] { return held.pool.finish(60s); });
  held.release.set_value();
  EXPECT_TRUE(finished.get());
  EXPECT_EQ(ran, 4);
  EXPECT_EQ(held.pool.outstanding(), 0u);
}

TEST(WorkerPool, FinishingRunsWorkPostedByWorkAndDelayedWork) {
  HeldPool held;
  std::atomic<int> ran{0};
  held.pool.post([&] { held.pool.post([&ran] { ++ran; }); });
  held.pool.post_after([&ran] { ++ran; }, 20ms);
  auto finished = std::async(std::launch::async, [&] { return held.pool.finish(60s); });
  held.release.set_value();
  EXPECT_TRUE(finished.get());
  EXPECT_EQ(ran, 2);
}

TEST(WorkerPool, WorkThatThrowsEndsNeitherTheProgramNorTheWait) {
  WorkerPool pool(2);
  std::atomic<int> ran{0};
  pool.post([] { throw std::runtime_error("no"); });
  pool.post([] { throw 7; });
  pool.post([&ran] { ++ran; });
  EXPECT_TRUE(pool.finish(60s));
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace marlune
