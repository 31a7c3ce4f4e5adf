// One declared window as the platform keeps it (private to the platform layer).
#pragma once

#include "platform/app.h"

#include <cstdint>
#include <functional>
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
  // The page said it holds edits not yet written (command saves_pending); a new document clears it.
  bool saves_pending = false;
  // The web process ended under the page: it is loading again, and says so once loaded.
  bool reloading_after_crash = false;
  // Ends of the web process in a row, each before the page had been back for a while,
  // and when the page last came back; the reload after one waits longer each time.
  int crash_streak = 0;
  gint64 recovered_at = 0;  // monotonic, microseconds
  guint reload_timer = 0;
  // The check that a reload after an end brought the page back: a reload can still fail
  // to load without a further end being reported, and the page would stay blank.
  guint recovery_check = 0;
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
  // The page's place among those that get events (see EventFeed); 0: none.
  EventFeed::Page events_page = 0;
};

// The signal handlers and helpers that reach into App, by the file that holds them.
struct AppAccess {
  // windows.cpp
  static void forget_label(App& app, const std::string& label);
  static void destroyed(GtkWidget*, gpointer window);
  // page_lifecycle.cpp
  static gboolean delete_requested(GtkWidget*, GdkEvent*, gpointer window);
  static void close_after_saves(App::Window& window);
  static void load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer window);
  static void web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer window);
  static void reload_after_crash(App::Window& window);
  static void schedule_reload_after_crash(App::Window& window);
  // placeholder.cpp
  static void remove_placeholder_after_first_frame(App::Window& window);
  static gboolean mapped(GtkWidget*, GdkEvent*, gpointer window);
  // navigation_policy.cpp
  static bool is_our_page(const App& app, std::string_view uri);
  static gboolean decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                gpointer window);
};

// The address of the window's own page.
std::string page_uri(const WindowConfig& config);

// How long pages may take to finish their pending saves before their windows go or the
// program ends: longer when one of them said it holds edits not yet written.
guint save_wait_ms(bool saves_pending);

// Asks each page to finish its pending saves (window.__MARLUNE__.flushSaves) and runs
// `then` on the main thread once every page has answered or `wait_ms` has run out.
void ask_pages_to_save(const std::vector<WebKitWebView*>& views, guint wait_ms, std::function<void()> then);

}  // namespace marlune::platform
