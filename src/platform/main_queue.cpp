#include "platform/main_queue.h"

#include <glib.h>

#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace marlune::platform {

namespace {

std::thread::id g_main_thread;
std::mutex g_mutex;
std::deque<std::function<void()>> g_queue;
bool g_scheduled = false;

// Separate idle sources carry no ordering promise between them, so one source drains
// the whole queue in order.
gboolean drain(gpointer) {
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(g_mutex);
      if (g_queue.empty()) {
        g_scheduled = false;
        return G_SOURCE_REMOVE;
      }
      work = std::move(g_queue.front());
      g_queue.pop_front();
    }
    // Nothing thrown may unwind into the GLib loop: it would end the program.
    try {
      work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "a main-loop task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "a main-loop task failed\n");
    }
  }
}

}  // namespace

void init_main_queue() { g_main_thread = std::this_thread::get_id(); }

bool on_main_thread() { return std::this_thread::get_id() == g_main_thread; }

void post_to_main(std::function<void()> work) {
  std::lock_guard lock(g_mutex);
  g_queue.push_back(std::move(work));
  if (!g_scheduled) {
    g_scheduled = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, &drain, nullptr, nullptr);
  }
}

}  // namespace marlune::platform
