// One declared window as the platform keeps it (private to the platform layer).
#pragma once

#include "platform/app.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace marlune::platform {

struct App::Window {
  App* owner = nullptr;
  std::string label;
  const WindowConfig* config = nullptr;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  bool load_started = false;
  bool page_loaded = false;
  bool fullscreen = false;
  // Closed and out of sight, destroyed once its page has finished its pending saves.
  bool closing = false;
  // The web process ended under the page: it is loading again, and says so once loaded.
  bool reloading_after_crash = false;
  // Ends of the web process in a row, each before the page had been back for a while,
  // and when the page last came back; the reload after one waits longer each time.
  int crash_streak = 0;
  gint64 recovered_at = 0;  // monotonic, microseconds
  guint reload_timer = 0;
  // Painted over the view from the window's first map until the page's first frame
  // after it; `frames_wait` names the wait for that frame in flight (0: none).
  GtkWidget* placeholder = nullptr;
  unsigned frames_wait = 0;
  // The last press in the page, for move and resize drags: the bridge's request
  // arrives after GTK has handled the press, and a drag needs its place and time.
  int press_button = 0;
  int press_root_x = 0;
  int press_root_y = 0;
  guint32 press_time = 0;
  // Where a hidden window was, so that showing it again keeps its place and size.
  std::optional<std::pair<int, int>> hidden_position;
  std::optional<std::pair<int, int>> hidden_size;
  // Large requests of the page that come as script messages, one part after another:
  // what has come of each, by the page's transfer number. A new document drops them.
  struct PartialBody {
    std::string text;
    int next = 0;
    int parts = 0;
  };
  std::map<std::int64_t, PartialBody> partial_bodies;
  // Large answers to script messages, waiting for the page to fetch them over the scheme
  // (a string that size through the reply would cost several times its size in memory).
  std::map<std::uint64_t, std::string> large_answers;
};

}  // namespace marlune::platform
