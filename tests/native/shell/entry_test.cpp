/*
 * Drives run_program with a fake framework and replaceable hooks for the assets, the context
 * builder and thread creation. A run builds the context on its own thread, hands it to the
 * framework's build step and then enters the event loop; the cases stop it at each of these stages
 * and check the exit code, the error text and which later stages were not reached. One case checks
 * the context thread by itself.
 */
#include "shell/entry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <stdexcept>

namespace marlune::shell {
namespace {

EmbeddedAssets no_assets() { return EmbeddedAssets({}, ""); }

// A case sets build_outcome and loop_outcome before the run; the flags then show how far the run
// got.
class FakeFramework : public Framework {
 public:
  std::vector<Service> services;
  bool handlers = false;
  BuildOutcome build_outcome;
  LoopOutcome loop_outcome;
  bool built = false, looped = false;
  std::size_t windows_in_context = 0;

  void register_service(Service s) override { services.push_back(s); }
  void register_handlers() override { handlers = true; }
  BuildOutcome build(AppContext context) override {
    built = true;
    // The context is a by-value parameter that ends with this call, so just the count is kept.
    windows_in_context = context.config.windows.size();
    return build_outcome;
  }
  LoopOutcome run_event_loop() override {
    looped = true;
    return loop_outcome;
  }
};

TEST(ContextThread, BuildsWithAnEightMebibyteStackOnItsOwnThread) {
  std::size_t stack = 0;
  std::string name;
  pthread_t builder_thread{};
  // The builder writes to this function's locals by reference, which works because the call
  // returns only once the context has been built.
  auto outcome = build_context_on_thread(no_assets(), [&](EmbeddedAssets assets) {
    pthread_attr_t attr;
    // Reads the attributes of the running thread, so the size checked is the one the thread really
    // got; the attribute object must be destroyed afterwards.
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    char buffer[32] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
    builder_thread = pthread_self();
    return build_app_context(std::move(assets));
  });
  ASSERT_TRUE(std::holds_alternative<AppContext>(outcome));
  EXPECT_EQ(stack, 8u * 1024 * 1024);
  EXPECT_EQ(name, kContextThreadName);
  EXPECT_FALSE(pthread_equal(builder_thread, pthread_self()));
  EXPECT_EQ(std::get<AppContext>(outcome).config.windows.size(), 7u);
}

TEST(Entry, RegistersTheServicesInOrderAndRunsTheLoop) {
  FakeFramework framework;
  framework.loop_outcome = {0, std::nullopt};
  std::ostringstream err;
  // The empty second hook leaves the builder to run_program, and the context that reaches build
  // has the same seven windows as build_app_context gives above.
  auto result = run_program(framework, err, {no_assets, {}, &pthread_create});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(framework.services, std::vector<Service>(kServiceOrder.begin(), kServiceOrder.end()));
  EXPECT_EQ(framework.services.front(), Service::SingleInstance);
  EXPECT_TRUE(framework.handlers);
  EXPECT_EQ(framework.windows_in_context, 7u);
  EXPECT_TRUE(framework.looped);
  EXPECT_EQ(err.str(), "");
}

// Like pthread_create, it reports failure through its return value and not through errno.
int refuse_thread(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; }

TEST(Entry, RefusedContextThreadEndsWith101BeforeAnyWindow) {
  FakeFramework framework;
  std::ostringstream err;
  auto result = run_program(framework, err, {no_assets, {}, &refuse_thread});
  EXPECT_EQ(result.exit_code, 101);
  EXPECT_FALSE(result.immediate);
  EXPECT_TRUE(err.str().starts_with("unable to create thread with 8MiB stack: ")) << err.str();
  // This is the C library's text for EAGAIN, so the code returned by the hook reaches the message.
  EXPECT_NE(err.str().find("Resource temporarily unavailable"), std::string::npos);
  EXPECT_FALSE(framework.built);
}

TEST(Entry, FailedContextWritesTheThreadReportThenTheFixedLine) {
  FakeFramework framework;
  std::ostringstream err;
  auto result = run_program(framework, err,
                            {no_assets, [](EmbeddedAssets) -> AppContext { throw std::runtime_error("bad table"); },
                             &pthread_create});
  EXPECT_EQ(result.exit_code, 101);
  EXPECT_TRUE(result.immediate);
  EXPECT_EQ(err.str(), "thread 'marlune-context' failed: bad table\n" + std::string(kContextFailedLine) + "\n");
  EXPECT_FALSE(framework.built);
}

TEST(Entry, FailedBuildStepReportsTheCause) {
  FakeFramework framework;
  framework.build_outcome = {BuildStatus::Failed, "cannot open display"};
  std::ostringstream err;
  auto result = run_program(framework, err, {no_assets, {}, &pthread_create});
  EXPECT_EQ(result.exit_code, 101);
  EXPECT_EQ(err.str(), "error while running Marlune desktop app: cannot open display\n");
  EXPECT_FALSE(framework.looped);
}

TEST(Entry, SecondLaunchEndsWithZeroWithoutTheLoop) {
  FakeFramework framework;
  // A second launch is an outcome of its own, not a failure: exit code 0 and nothing written.
  framework.build_outcome = {BuildStatus::SecondLaunch, ""};
  std::ostringstream err;
  auto result = run_program(framework, err, {no_assets, {}, &pthread_create});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_FALSE(framework.looped);
  EXPECT_EQ(err.str(), "");
}

TEST(Entry, WindowCreationFailureIsASetupFailure) {
  FakeFramework framework;
  // The failure comes out of the event loop, after build succeeded, and so carries a different
  // prefix from a failed build step.
  framework.loop_outcome = {101, "failed to create window main"};
  std::ostringstream err;
  auto result = run_program(framework, err, {no_assets, {}, &pthread_create});
  EXPECT_EQ(result.exit_code, 101);
  EXPECT_EQ(err.str(), "Failed to setup app: failed to create window main\n");
}

}  // namespace
}  // namespace marlune::shell
