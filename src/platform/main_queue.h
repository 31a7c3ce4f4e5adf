// The one FIFO queue that carries work from any thread to the main thread.
#pragma once

#include <functional>

namespace marlune::platform {

// Records the calling thread as the main thread; call once before the loop runs.
void init_main_queue();
bool on_main_thread();

// Queues `work` to run on the main thread after everything queued before it.
void post_to_main(std::function<void()> work);

}  // namespace marlune::platform
