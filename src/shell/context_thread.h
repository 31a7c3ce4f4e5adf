// Builds the application context on a thread of its own with an 8 MiB stack.
#pragma once

#include "context/app_context.h"

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace marlune::shell {

inline constexpr std::size_t kContextStackSize = 8u * 1024u * 1024u;
inline constexpr const char* kContextThreadName = "marlune-context";
inline constexpr const char* kContextFailedLine = "the generated application context failed during its creation";

using ThreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
using ContextBuilder = std::function<AppContext(EmbeddedAssets)>;

// The thread could not be started: the text for the main thread's fatal report.
struct ThreadRefused {
  std::string message;  // "unable to create thread with 8MiB stack: <system error>"
};
// build_app_context failed: what the thread's own report says.
struct ContextFailed {
  std::string report;
};

using ContextOutcome = std::variant<AppContext, ThreadRefused, ContextFailed>;

// Runs `builder` (build_app_context unless given) on the context thread, waits for
// it and hands back what it produced. `create` stands in for pthread_create in tests.
ContextOutcome build_context_on_thread(EmbeddedAssets assets, ContextBuilder builder = {},
                                       ThreadCreate create = &pthread_create);

}  // namespace marlune::shell
