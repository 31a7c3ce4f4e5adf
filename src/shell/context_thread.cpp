/*
 * Runs the context builder on a joined pthread and turns what happened into one of three outcomes.
 * A single ThreadData, owned by the calling function, carries the assets and builder in and a
 * result or failure text out. It needs no lock, because the caller leaves it alone between
 * creating the thread and joining it.
 */
#include "shell/context_thread.h"

#include <cstring>
#include <exception>
#include <memory>

namespace marlune::shell {

namespace {

struct ThreadData {
  std::optional<EmbeddedAssets> assets;
  ContextBuilder builder;
  std::optional<AppContext> result;
  std::string failure;
};

void* context_thread_main(void* raw) {
  auto* data = static_cast<ThreadData*>(raw);
  pthread_setname_np(pthread_self(), kContextThreadName);
  EmbeddedAssets assets = std::move(*data->assets);
  data->assets.reset();
  // An exception that escaped the thread's start function would end the process, so it is turned
  // into text in failure.
  try {
    data->result.emplace(data->builder(std::move(assets)));
  } catch (const std::exception& e) {
    data->failure = std::string("thread '") + kContextThreadName + "' failed: " + e.what();
  } catch (...) {
    data->failure = std::string("thread '") + kContextThreadName + "' failed";
  }
  return nullptr;
}

}  // namespace

ContextOutcome build_context_on_thread(EmbeddedAssets assets, ContextBuilder builder, ThreadCreate create) {
  auto data = std::make_unique<ThreadData>();
  data->assets.emplace(std::move(assets));
  data->builder = builder ? std::move(builder) : ContextBuilder(&build_app_context);

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, kContextStackSize);
  pthread_t thread{};
  // pthread calls return the error number instead of setting errno, so rc is what strerror
  // receives below.
  if (rc == 0) rc = create(&thread, &attr, &context_thread_main, data.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    return ThreadRefused{std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc) +
                         " (os error " + std::to_string(rc) + ")"};
  }
  pthread_join(thread, nullptr);
  if (!data->result) return ContextFailed{data->failure};
  return std::move(*data->result);
}

}  // namespace marlune::shell
