// A page's life in its window: loading in the order that lets the first window paint
// first, coming back after its web process ended, and finishing its saves before its
// window or the program goes.
#include "platform/app.h"

#include "platform/app_window.h"
#include "platform/compat.h"
#include "platform/glib_ptr.h"
#include "platform/helper_processes.h"
#include "shell/close_policy.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace marlune::platform {

namespace {

// How long a page may take to finish its pending saves before its window goes or the
// program ends. A page with nothing to write answers at once, but it cannot answer
// while it runs a long task (a long document taking in its rest), so a page that holds
// edits gets far longer: writing a long document can start only after such a task, and
// losing the edit costs more than a slow exit.
constexpr guint kSaveWaitMs = 3000;
constexpr guint kPendingSaveWaitMs = 30000;

// Shown in a page loaded again after its web process ended, until it is clicked.
constexpr const char* kReloadedNotice = R"js((function () {
  if (!document.body || document.getElementById('marlune-reloaded-notice')) return;
  var note = document.createElement('div');
  note.id = 'marlune-reloaded-notice';
  note.setAttribute('role', 'alert');
  note.textContent = 'This window stopped unexpectedly and was reloaded. Changes made in the last moments may be lost.';
  note.style.cssText = 'position:fixed;left:50%;bottom:16px;transform:translateX(-50%);z-index:2147483647;' +
    'max-width:80%;padding:8px 14px;border-radius:6px;background:#323232;color:#fff;' +
    'font:13px system-ui,sans-serif;box-shadow:0 2px 8px rgba(0,0,0,.3);cursor:pointer';
  note.addEventListener('click', function () { note.remove(); });
  document.body.appendChild(note);
})();)js";

// The wait before a page whose web process ended loads again: none the first time,
// then from a quarter second doubling up to 8 s while it keeps ending before it has
// been back for a minute. It always loads again in the end.
guint next_reload_delay(App::Window& window, gint64 now) {
  constexpr gint64 kSettled = 60 * G_USEC_PER_SEC;
  constexpr guint kFirstWaitMs = 250, kLongestWaitMs = 8000;
  if (window.recovered_at && !window.reloading_after_crash && now - window.recovered_at > kSettled)
    window.crash_streak = 0;
  const int streak = window.crash_streak++;
  if (streak == 0) return 0;
  return std::min<guint>(kLongestWaitMs, kFirstWaitMs << std::min(streak - 1, 6));
}

}  // namespace

std::string page_uri(const WindowConfig& config) {
  return "marlune://app/" + config.url + "?label=" + config.label;
}

guint save_wait_ms(bool saves_pending) { return saves_pending ? kPendingSaveWaitMs : kSaveWaitMs; }

// Asks each page to finish its pending saves (window.__MARLUNE__.flushSaves) and runs
// `then` on the main thread once every page has answered or `wait_ms` has run out. The
// pages' writes come back through the bridge, so the loop must keep running meanwhile.
void ask_pages_to_save(const std::vector<WebKitWebView*>& views, guint wait_ms, std::function<void()> then) {
  struct Wait {
    std::size_t left = 0;
    bool done = false;
    guint timer = 0;
    std::function<void()> then;
    void finish() {
      if (done) return;
      done = true;
      if (timer) g_source_remove(timer);
      timer = 0;
      then();
    }
  };
  auto wait = std::make_shared<Wait>();
  wait->left = views.size();
  wait->then = std::move(then);
  if (views.empty()) {
    wait->finish();
    return;
  }
  wait->timer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, wait_ms,
      [](gpointer data) -> gboolean {
        auto& w = **static_cast<std::shared_ptr<Wait>*>(data);
        w.timer = 0;
        w.finish();
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<Wait>(wait), [](gpointer data) { delete static_cast<std::shared_ptr<Wait>*>(data); });
  static constexpr const char* kFlush =
      "const host = window.__MARLUNE__;"
      "if (host && typeof host.flushSaves === 'function') await host.flushSaves();"
      "return null;";
  for (WebKitWebView* view : views) {
    webkit_web_view_call_async_javascript_function(
        view, kFlush, -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::shared_ptr<Wait>> held(static_cast<std::shared_ptr<Wait>*>(data));
          GError* error = nullptr;
          auto value = GPtr<JSCValue>::adopt(
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error));
          GErrorPtr failed(error);  // a page without the hook or a failed save: nothing to wait for
          auto& w = **held;
          if (--w.left == 0) w.finish();
        },
        new std::shared_ptr<Wait>(wait));
  }
}

// The window is gone for everyone at once; its page may still answer the bridge while
// it finishes its saves, and then the window is destroyed.
void AppAccess::close_after_saves(App::Window& window) {
  window.closing = true;
  AppAccess::forget_label(*window.owner, window.label);
  gtk_widget_hide(GTK_WIDGET(window.window));
  auto widget = std::make_shared<GPtr<GtkWidget>>(GPtr<GtkWidget>::ref(GTK_WIDGET(window.window)));
  ask_pages_to_save({window.view}, save_wait_ms(window.saves_pending), [widget] { gtk_widget_destroy(widget->get()); });
}

gboolean AppAccess::delete_requested(GtkWidget*, GdkEvent*, gpointer data) {
  auto* window = static_cast<App::Window*>(data);
  if (window->closing) return TRUE;
  if (shell::handle_close_request(*window->owner, window->label)) return TRUE;
  // The splash page saves nothing and goes at once, ahead of what was queued after it.
  if (window->label == "splash" || !window->page_loaded) return FALSE;
  close_after_saves(*window);
  return TRUE;
}

void AppAccess::load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* window = static_cast<App::Window*>(data);
  // A new document: a wait for a frame of the one before cannot end any more.
  if (event == WEBKIT_LOAD_STARTED) {
    window->owner->open_files_.forget(window->label);
    window->frames_wait = 0;
    window->partial_bodies.clear();
    window->large_answers.clear();
    window->saves_pending = false;
  }
  if (event == WEBKIT_LOAD_COMMITTED) {
    // The page's web process (and the network process) exist by now.
    record_helper_processes();
    const char* uri = webkit_web_view_get_uri(view);
    if (!is_our_page(*window->owner, uri ? uri : "")) {
      // Something not ours got into the window (about:srcdoc in the top frame):
      // the window's own page comes back in its place.
      webkit_web_view_load_uri(view, page_uri(*window->config).c_str());
    }
    return;
  }
  if (event != WEBKIT_LOAD_FINISHED) return;
  window->page_loaded = true;
  if (window->recovery_check) g_source_remove(std::exchange(window->recovery_check, 0));
  if (window->reloading_after_crash) {
    window->reloading_after_crash = false;
    window->recovered_at = g_get_monotonic_time();
    compat::run_script(window->view, kReloadedNotice);
  }
  window->owner->load_rest_after_first_shown(*window);
  remove_placeholder_after_first_frame(*window);
}

// The web process of the page ended (a crash, or out of memory): its page is gone,
// so it loads again, and the window says what happened.
void AppAccess::web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* window = static_cast<App::Window*>(data);
  // Its tabs are gone with the page, whatever comes next.
  window->owner->open_files_.forget(window->label);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // ended on purpose
#ifdef MARLUNE_TESTING
  // End-to-end tests fail on a crash nobody asked for; the page coming back would hide it.
  if (const char* log = std::getenv("MARLUNE_TEST_END_LOG"); log && *log && !window->owner->quitting_) {
    if (std::FILE* out = std::fopen(log, "a")) {
      std::fprintf(out, "the web process of the window %s %s\n", window->label.c_str(),
                   reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "exceeded its memory limit" : "crashed");
      std::fclose(out);
    }
  }
#endif
  if (window->closing || !window->load_started || window->owner->quitting_) return;
  schedule_reload_after_crash(*window);
}

void AppAccess::schedule_reload_after_crash(App::Window& window_ref) {
  App::Window* window = &window_ref;
  window->page_loaded = false;
  if (window->reload_timer) return;  // a reload is already waiting
  const guint delay = next_reload_delay(*window, g_get_monotonic_time());
  window->reloading_after_crash = true;
  if (delay == 0) {
    reload_after_crash(*window);
    return;
  }
  // The page keeps losing its process: it still comes back, but not in a tight loop.
  window->reload_timer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, delay,
      [](gpointer data) -> gboolean {
        auto* w = static_cast<App::Window*>(data);
        w->reload_timer = 0;
        reload_after_crash(*w);
        return G_SOURCE_REMOVE;
      },
      window, nullptr);
}

void AppAccess::reload_after_crash(App::Window& window) {
  if (!window.view) return;
  webkit_web_view_load_uri(window.view, page_uri(*window.config).c_str());
  // A page not back in time (its reload went wrong on the way) is loaded again the
  // same way, waiting longer each time.
  const guint wait = 5000u << std::min(std::max(window.crash_streak - 1, 0), 3);
  if (window.recovery_check) g_source_remove(window.recovery_check);
  window.recovery_check = g_timeout_add_full(
      G_PRIORITY_DEFAULT, wait,
      [](gpointer data) -> gboolean {
        auto* w = static_cast<App::Window*>(data);
        // Still loading, only slowly (a busy machine): loading it again would start a
        // page that the notice, shown when this load finishes, never reaches. A load
        // that goes wrong still finishes, and an ended process is reported.
        if (w->view && webkit_web_view_is_loading(w->view)) return G_SOURCE_CONTINUE;
        w->recovery_check = 0;
        if (!w->closing && !w->owner->quitting_) schedule_reload_after_crash(*w);
        return G_SOURCE_REMOVE;
      },
      &window, nullptr);
}

void App::ensure_loaded(Window& window) {
  if (window.load_started || !window.view) return;
  window.load_started = true;
  webkit_web_view_load_uri(window.view, page_uri(*window.config).c_str());
}

void App::preload(std::string_view label) {
  on_window(label, [](App& app, Window& w) { app.ensure_loaded(w); });
}

void App::load_rest_after_first_shown(Window& shown) {
  // Pages loading at once compete for the one web process and its script thread: the
  // first window shown has it to itself until it has loaded and had time to paint.
  constexpr guint kPaintAllowanceMs = 1000;
  if (rest_scheduled_ || shown.label != first_shown_ || !shown.page_loaded) return;
  rest_scheduled_ = true;
  g_timeout_add_full(
      G_PRIORITY_LOW, kPaintAllowanceMs,
      [](gpointer self) -> gboolean {
        auto* app = static_cast<App*>(self);
        for (auto& other : app->windows_) app->ensure_loaded(*other);
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}
}  // namespace marlune::platform
