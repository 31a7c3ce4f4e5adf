#include "platform/app.h"

#include "context/deployment_overrides.h"
#include "context/page_api_scripts.h"
#include "platform/app_window.h"
#include "platform/automation.h"
#include "platform/compat.h"
#include "platform/file_dialogs.h"
#include "platform/helper_processes.h"
#include "platform/main_queue.h"
#include "platform/placeholder.h"
#include "platform/script_dialogs.h"
#include "shell/close_policy.h"
#include "shell/startup.h"

#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

namespace marlune::platform {

namespace {

constexpr int kWorkerThreads = 4;
// How long a page may take to finish its pending saves before its window goes or the
// program ends.
constexpr guint kSaveWaitMs = 3000;

std::filesystem::path xdg_dir(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && *value) return value;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : "/") / fallback;
}

GdkPixbuf* pixbuf_from(const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4)
    return nullptr;
  GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height,
                                                image.width * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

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

std::string page_uri(const WindowConfig& config) {
  return "marlune://app/" + config.url + "?label=" + config.label;
}

// The page scripts in one scope that holds the bridge key (see page_api_scripts.cpp).
std::string joined_page_scripts(std::span<const std::string_view> scripts, const std::string& bridge_key) {
  std::string all = "(function (bridgeKey) {\n";
  for (auto script : scripts) {
    all += script;
    all += '\n';
  }
  all += "})(" + json_text(Json(bridge_key)) + ");\n";
  return all;
}

// 128 random bits as hex, new for every run of the program.
std::string new_bridge_key() {
  std::random_device random;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t word = random();
    for (int shift = 28; shift >= 0; shift -= 4) key += kHex[(word >> shift) & 15];
  }
  return key;
}

// Asks each page to finish its pending saves (window.__MARLUNE__.flushSaves) and runs
// `then` on the main thread once every page has answered or the wait has run out. The
// pages' writes come back through the bridge, so the loop must keep running meanwhile.
void ask_pages_to_save(const std::vector<WebKitWebView*>& views, std::function<void()> then) {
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
      G_PRIORITY_DEFAULT, kSaveWaitMs,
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
          if (JSCValue* value =
                  webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error))
            g_object_unref(value);
          if (error) g_error_free(error);  // a page without the hook or a failed save: nothing to wait for
          auto& w = **held;
          if (--w.left == 0) w.finish();
        },
        new std::shared_ptr<Wait>(wait));
  }
}

}  // namespace

App::App(AppContext context, AppOptions options) : context_(std::move(context)), options_(options) {
  pool_ = std::make_unique<asio::thread_pool>(kWorkerThreads);
  store_ = std::make_unique<StoreService>(settings_folder());

  CommandBodies bodies;
  bodies.ready = [this](const Caller&) { return shell::ready(*this); };
  bodies.open_app_window = [this](const Caller&, const std::string& slug) {
    return shell::open_app_window(*this, slug);
  };
  bodies.set_sync_folders = [this](const Caller&, const std::vector<std::string>& paths) {
    return set_sync_folders([this](std::string_view event, const Json& payload) { emit(event, payload); }, watchers_,
                            paths);
  };
  account_ = std::make_unique<account::AccountServices>(
      [this](std::string_view event, const Json& payload) { emit(event, payload); });
  account_->add_bodies(bodies);
  // Lets end-to-end tests hold a task command in flight for a known time.
  auto held = [this](TaskRunner runner) -> TaskRunner {
    return [this, runner = std::move(runner)](std::function<void()> task) {
#ifdef MARLUNE_TESTING
      if (const char* delay = std::getenv("MARLUNE_TEST_TASK_DELAY_MS")) {
        spawn([runner, task = std::move(task)]() mutable { runner(std::move(task)); },
              std::chrono::milliseconds(std::atoi(delay)));
        return;
      }
#endif
      runner(std::move(task));
    };
  };
  TaskRunner run_task = held([this](std::function<void()> task) { spawn(std::move(task)); });
  add_picker_bodies(bodies, run_task);
  dispatcher_ = std::make_unique<Dispatcher>(std::move(bodies), std::move(run_task), held(account_->network_runner()));

  const std::string identifier = context_.config.product.identifier;
  const std::string data_dir = (xdg_dir("XDG_DATA_HOME", ".local/share") / identifier).string();
  const std::string cache_dir = (xdg_dir("XDG_CACHE_HOME", ".cache") / identifier).string();
  WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  web_context_ = webkit_web_context_new_with_website_data_manager(data_manager);
  g_object_unref(data_manager);
  webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  webkit_web_context_register_uri_scheme(web_context_, "marlune", &App::handle_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, "marlune");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "marlune");

  if (options_.automation) enable_automation(*this, web_context_);

  bridge_key_ = new_bridge_key();
  page_scripts_ = joined_page_scripts(context_.page_api_scripts, bridge_key_) + deployment::page_overrides_script();
}

App::~App() {
  // Listeners and backend calls end first: they send events and answers into the windows.
  account_.reset();
  if (pool_) {
    pool_->stop();
    pool_->join();
  }
  // A window's destruction reaches window_destroyed, which edits windows_: walk a copy.
  auto windows = std::move(windows_);
  windows_.clear();
  for (auto& window : windows)
    if (window->window) gtk_widget_destroy(GTK_WIDGET(window->window));
  windows.clear();
  if (events_source_) g_source_remove(events_source_);
  if (web_context_) g_object_unref(web_context_);
}

WebKitWebView* App::make_view(const WindowConfig& config, bool related) {
  // The splash has a web process of its own: it is transparent, which needs the
  // compositor, and it goes away after start-up, taking that process with it. Every
  // other view shares one web process with acceleration off, which keeps the whole
  // tree near the memory of a single browser tab.
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(
      settings, config.transparent ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_developer_extras(settings, options_.automation);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // Edit › Paste runs execCommand("paste"), which the engine refuses unless pages may
  // read the clipboard; only our own origin is ever loaded, so this reaches no other page.
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  // A content manager per view, although the views share a web process: the bridge's
  // message handler then knows which window called.
  WebKitUserContentManager* content_manager = webkit_user_content_manager_new();
  WebKitUserScript* script = webkit_user_script_new(page_scripts_.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_manager, script);
  webkit_user_script_unref(script);
  g_signal_connect(content_manager, "script-message-with-reply-received::marlune", G_CALLBACK(&App::handle_bridge_message),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_manager, "marlune", nullptr);
  GObject* object;
  if (related && shared_view_) {
    object = G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", shared_view_, "user-content-manager",
                                   content_manager, "settings", settings, "is-controlled-by-automation",
                                   options_.automation, nullptr));
  } else {
    object = G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager",
                                   content_manager, "settings", settings, "is-controlled-by-automation",
                                   options_.automation, nullptr));
  }
  g_object_unref(settings);
  g_object_unref(content_manager);
  handle_script_dialogs(WEBKIT_WEB_VIEW(object));
  return WEBKIT_WEB_VIEW(object);
}

namespace {

void close_after_saves(App::Window& window);

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* window = static_cast<App::Window*>(data);
  if (window->closing) return TRUE;
  if (shell::handle_close_request(*window->owner, window->label)) return TRUE;
  // The splash page saves nothing and goes at once, ahead of what was queued after it.
  if (window->label == "splash" || !window->page_loaded) return FALSE;
  close_after_saves(*window);
  return TRUE;
}

gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* window = static_cast<App::Window*>(data);
  if (event->type == GDK_BUTTON_PRESS) {
    window->press_button = static_cast<int>(event->button);
    window->press_root_x = static_cast<int>(event->x_root);
    window->press_root_y = static_cast<int>(event->y_root);
    window->press_time = event->time;
  }
  return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* window = static_cast<App::Window*>(data);
  window->fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

void on_view_close(WebKitWebView*, gpointer data) {
  // Only automation closes a view; its window goes with it, whatever the close policy.
  auto* window = static_cast<App::Window*>(data);
  if (window->window) gtk_widget_destroy(GTK_WIDGET(window->window));
}

}  // namespace

struct AppAccess {
  static void forget_label(App& app, const std::string& label) {
    std::lock_guard lock(app.labels_mutex_);
    app.live_labels_.erase(label);
  }
  static void destroyed(GtkWidget*, gpointer data) {
    auto* window = static_cast<App::Window*>(data);
    window->owner->window_destroyed(window);
  }
  // An address of ours that serves a page: not the bridge, not a script or a picture.
  static bool is_our_page(const App& app, std::string_view uri) {
    constexpr std::string_view kPages = "marlune://app/";
    if (!uri.starts_with(kPages)) return false;
    std::string_view path = uri.substr(kPages.size() - 1);
    path = path.substr(0, path.find_first_of("?#"));
    if (path == "/.ipc") return false;
    auto key = app.context_.assets.served_key(path);
    return key && media_type_for_key(*key).starts_with("text/html");
  }

  // The placeholder goes once the page has drawn a frame in the mapped window.
  static void remove_placeholder_after_first_frame(App::Window& window) {
    if (!window.placeholder || window.frames_wait || !window.page_loaded ||
        !gtk_widget_get_mapped(GTK_WIDGET(window.window)))
      return;
    static unsigned waits = 0;
    const unsigned wait = window.frames_wait = ++waits;
    App* app = window.owner;
    WebKitWebView* view = window.view;
    after_page_frames(view, [app, view, wait] {
      App::Window* shown = app->find(view);
      if (!shown || shown->frames_wait != wait || !shown->placeholder) return;
      gtk_widget_destroy(shown->placeholder);
      clear_placeholder_background(GTK_WIDGET(shown->window));
      shown->placeholder = nullptr;
      shown->frames_wait = 0;
    });
  }
  static gboolean mapped(GtkWidget*, GdkEvent*, gpointer data) {
    remove_placeholder_after_first_frame(*static_cast<App::Window*>(data));
    return FALSE;
  }

  static void load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* window = static_cast<App::Window*>(data);
    // A new document: a wait for a frame of the one before cannot end any more.
    if (event == WEBKIT_LOAD_STARTED) {
      window->frames_wait = 0;
      window->partial_bodies.clear();
      window->large_answers.clear();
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
  static void web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* window = static_cast<App::Window*>(data);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // ended on purpose
    if (window->closing || !window->load_started || window->owner->quitting_) return;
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
  static void reload_after_crash(App::Window& window) {
    if (window.view) webkit_web_view_load_uri(window.view, page_uri(*window.config).c_str());
  }
  static gboolean decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                gpointer data);
};

namespace {

// The window is gone for everyone at once; its page may still answer the bridge while
// it finishes its saves, and then the window is destroyed.
void close_after_saves(App::Window& window) {
  window.closing = true;
  AppAccess::forget_label(*window.owner, window.label);
  gtk_widget_hide(GTK_WIDGET(window.window));
  GtkWidget* widget = GTK_WIDGET(g_object_ref(window.window));
  ask_pages_to_save({window.view}, [widget] {
    gtk_widget_destroy(widget);
    g_object_unref(widget);
  });
}

}  // namespace

gboolean AppAccess::decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer data) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      // Windows show only our own pages: a navigation elsewhere (another origin, a
      // dropped file's file:// address, about:blank, the bridge's address or a script
      // of ours) is refused and the page stays as it was. The decision does not say
      // which frame navigates (WebKitGTK 4.1), so frames are held to the same rule; a
      // frame refused about:blank keeps its first, equally blank document. Only
      // about:srcdoc, which a srcdoc frame needs, passes: a top frame that loads it
      // anyway is taken back to its page in load_changed.
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      std::string_view uri = webkit_uri_request_get_uri(request);
      auto* window = static_cast<App::Window*>(data);
      if (is_our_page(*window->owner, uri) || uri == "about:srcdoc") return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // Windows are never created at run time; links for a new window go to the opener.
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}

std::optional<std::string> App::create_windows() {
  bool first_shared = true;
  for (const WindowConfig& config : context_.config.windows) {
    if (!config.create) continue;
    auto window = std::make_unique<Window>();
    window->owner = this;
    window->label = config.label;
    window->config = &config;

    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!widget) return "failed to create window " + config.label;
    window->window = GTK_WINDOW(widget);
    gtk_window_set_title(window->window, config.title.c_str());
    // The label as the X window's role lets scripts and tests tell the windows apart.
    gtk_window_set_role(window->window, config.label.c_str());
    gtk_window_set_decorated(window->window, config.decorations);
    gtk_window_set_resizable(window->window, config.resizable);
    gtk_window_set_default_size(window->window, static_cast<int>(config.width), static_cast<int>(config.height));
    if (config.minWidth || config.minHeight) {
      GdkGeometry geometry{};
      geometry.min_width = static_cast<int>(config.minWidth.value_or(0));
      geometry.min_height = static_cast<int>(config.minHeight.value_or(0));
      gtk_window_set_geometry_hints(window->window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    if (config.center) gtk_window_set_position(window->window, GTK_WIN_POS_CENTER);
    if (config.x && config.y) gtk_window_move(window->window, static_cast<int>(*config.x), static_cast<int>(*config.y));
    gtk_window_set_keep_above(window->window, config.alwaysOnTop);
    gtk_window_set_keep_below(window->window, config.alwaysOnBottom);
    gtk_window_set_skip_taskbar_hint(window->window, config.skipTaskbar);
    gtk_window_set_skip_pager_hint(window->window, config.skipTaskbar);
    gtk_window_set_accept_focus(window->window, config.focusable);
    if (GdkPixbuf* icon = pixbuf_from(context_.default_window_icon)) {
      gtk_window_set_icon(window->window, icon);
      g_object_unref(icon);
    }
    if (config.transparent) {
      if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget)))
        gtk_widget_set_visual(widget, visual);
      gtk_widget_set_app_paintable(widget, TRUE);
    }

    const bool shared = !config.transparent;
    window->view = make_view(config, shared && !first_shared);
    if (shared && first_shared) {
      shared_view_ = window->view;
      first_shared = false;
    }
    if (config.transparent) {
      GdkRGBA clear{0, 0, 0, 0};
      webkit_web_view_set_background_color(window->view, &clear);
    }
    if (!config.resizable)
      gtk_widget_set_size_request(GTK_WIDGET(window->view), static_cast<int>(config.width),
                                  static_cast<int>(config.height));
    if (config.transparent) {
      gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(window->view));
    } else {
      GtkWidget* overlay = gtk_overlay_new();
      gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(window->view));
      window->placeholder = placeholder_new([this] { return theme_is_dark(); });
      gtk_overlay_add_overlay(GTK_OVERLAY(overlay), window->placeholder);
      paint_placeholder_as_background(widget, [this] { return theme_is_dark(); });
      // Clicks and keys reach the page even while the placeholder is shown.
      gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), window->placeholder, TRUE);
      gtk_container_add(GTK_CONTAINER(widget), overlay);
      gtk_widget_show(overlay);
      gtk_widget_show(window->placeholder);
    }
    gtk_widget_show(GTK_WIDGET(window->view));

    Window* raw = window.get();
    g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete), raw);
    g_signal_connect(widget, "destroy", G_CALLBACK(AppAccess::destroyed), raw);
    g_signal_connect(widget, "window-state-event", G_CALLBACK(on_window_state), raw);
    g_signal_connect(widget, "map-event", G_CALLBACK(AppAccess::mapped), raw);
    g_signal_connect(window->view, "button-press-event", G_CALLBACK(on_press), raw);
    g_signal_connect(window->view, "load-changed", G_CALLBACK(AppAccess::load_changed), raw);
    g_signal_connect(window->view, "decide-policy", G_CALLBACK(AppAccess::decide_policy), raw);
    g_signal_connect(window->view, "close", G_CALLBACK(on_view_close), raw);
    g_signal_connect(window->view, "web-process-terminated", G_CALLBACK(AppAccess::web_process_terminated), raw);

    {
      std::lock_guard lock(labels_mutex_);
      live_labels_.insert(config.label);
    }
    windows_.push_back(std::move(window));
    // Hidden pages wait for the setup step to say which window is shown first.
    if (config.visible) {
      gtk_widget_show(widget);
      ensure_loaded(*raw);
    }
  }
  return std::nullopt;
}

bool App::theme_is_dark() {
  CommandResult stored = store_->call("get", Json{{"key", "theme"}});
  return stored.is_ok() && stored.value().value("value", Json()) == "dark";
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

void App::window_destroyed(Window* window) {
  {
    std::lock_guard lock(labels_mutex_);
    live_labels_.erase(window->label);
  }
  if (window->view == shared_view_) shared_view_ = nullptr;
  if (window->reload_timer) g_source_remove(std::exchange(window->reload_timer, 0));
  window->window = nullptr;
  window->view = nullptr;
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->get() == window) {
      // Signal handlers still hold the pointer until this emission ends.
      std::unique_ptr<Window> gone = std::move(*it);
      windows_.erase(it);
      post_to_main([gone = std::shared_ptr<Window>(std::move(gone))] {});
      break;
    }
  }
  // The framework's own end: no window left at all.
  if (windows_.empty() && !quitting_) exit(0);
}

App::Window* App::find(std::string_view label) {
  for (auto& window : windows_)
    if (window->label == label && window->window && !window->closing) return window.get();
  return nullptr;
}

App::Window* App::find(WebKitWebView* view) {
  for (auto& window : windows_)
    if (window->view == view) return window.get();
  return nullptr;
}

void App::on_window(std::string_view label, void (*op)(App&, Window&)) {
  if (on_main_thread()) {
    if (Window* window = find(label)) op(*this, *window);
    return;
  }
  post_to_main([this, label = std::string(label), op] {
    if (Window* window = find(label)) op(*this, *window);
  });
}

bool App::window_exists(std::string_view label) {
  std::lock_guard lock(labels_mutex_);
  return live_labels_.contains(label);
}

void App::show(std::string_view label) {
  on_window(label, [](App& app, Window& w) {
    app.ensure_loaded(w);
    if (app.first_shown_.empty() && w.label != "splash") app.first_shown_ = w.label;
    app.load_rest_after_first_shown(w);
    if (!gtk_widget_get_visible(GTK_WIDGET(w.window))) {
      if (w.hidden_size) gtk_window_resize(w.window, w.hidden_size->first, w.hidden_size->second);
      if (w.hidden_position) gtk_window_move(w.window, w.hidden_position->first, w.hidden_position->second);
    }
    gtk_widget_show(GTK_WIDGET(w.window));
  });
}

void App::hide(std::string_view label) {
  on_window(label, [](App&, Window& w) {
    if (gtk_widget_get_visible(GTK_WIDGET(w.window))) {
      int x = 0, y = 0, width = 0, height = 0;
      gtk_window_get_position(w.window, &x, &y);
      gtk_window_get_size(w.window, &width, &height);
      w.hidden_position = {x, y};
      w.hidden_size = {width, height};
    }
    gtk_widget_hide(GTK_WIDGET(w.window));
  });
}

void App::unminimise(std::string_view label) {
  on_window(label, [](App&, Window& w) { gtk_window_deiconify(w.window); });
}

void App::focus(std::string_view label) {
  on_window(label, [](App&, Window& w) { compat::present(w.window); });
}

void App::request_close(std::string_view label) {
  // Always queued, also on the main thread: the close runs after the current command.
  post_to_main([this, label = std::string(label)] {
    Window* window = find(label);
    if (!window) return;
    // GTK ignores a close of a window that was never shown, as `main` is after an
    // --app= start; such a close takes the same way through the close policy.
    if (gtk_widget_get_realized(GTK_WIDGET(window->window))) {
      gtk_window_close(window->window);
    } else if (!on_delete(GTK_WIDGET(window->window), nullptr, window)) {
      gtk_widget_destroy(GTK_WIDGET(window->window));
    }
  });
}

void App::set_icon(std::string_view label, RgbaImage icon) {
  auto apply = [this, label = std::string(label), icon] {
    Window* window = find(label);
    if (!window) return;
    if (GdkPixbuf* pixbuf = pixbuf_from(icon)) {
      gtk_window_set_icon(window->window, pixbuf);
      g_object_unref(pixbuf);
    }
  };
  if (on_main_thread())
    apply();
  else
    post_to_main(std::move(apply));
}

bool App::is_visible(std::string_view label) {
  Window* window = find(label);
  return window && gtk_widget_get_visible(GTK_WIDGET(window->window));
}

std::vector<std::string> App::labels() {
  std::vector<std::string> out;
  for (auto& window : windows_)
    if (window->window && !window->closing) out.push_back(window->label);
  return out;
}

void App::emit(std::string_view event, const Json& payload) {
  if (!events_.add(event, payload)) return;  // joins the events already on their way
  if (on_main_thread())
    deliver_events();
  else
    post_to_main([this] { deliver_events(); });
}

void App::deliver_events() {
  EventBatch::Script script = events_.take();
  if (!script.text.empty())
    for (auto& window : windows_)
      if (window->view) compat::run_script(window->view, script.text.c_str());
  if (!script.more) return;
  // The rest of a burst waits for the next turn of the loop, so that the pages' calls
  // and everything else queued meanwhile get theirs first.
  events_source_ = g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer self) -> gboolean {
        auto* app = static_cast<App*>(self);
        app->events_source_ = 0;
        app->deliver_events();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void App::exit(int code) {
  exit_code_ = code;
  post_to_main([this] {
    if (quitting_) return;
    quitting_ = true;
    // Every page finishes its pending saves first; the store is written after the loop.
    std::vector<WebKitWebView*> views;
    for (auto& window : windows_)
      if (window->view && window->page_loaded && window->label != "splash") views.push_back(window->view);
    ask_pages_to_save(views, [] { gtk_main_quit(); });
  });
}

void App::spawn(std::function<void()> work, std::chrono::milliseconds delay) {
  // An exception out of a pool thread would end the program: work is run guarded.
  auto guarded = [work = std::move(work)] {
    try {
      work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "a background task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "a background task failed\n");
    }
  };
  if (delay.count() <= 0) {
    asio::post(*pool_, std::move(guarded));
    return;
  }
  auto timer = std::make_shared<asio::steady_timer>(pool_->get_executor(), delay);
  timer->async_wait([timer, guarded = std::move(guarded)](const std::error_code& error) {
    if (!error) guarded();
  });
}

int App::run_loop() {
  // Logout, shutdown, kill and Ctrl+C end the program through the same exit as the
  // last window's close: the pages' pending saves first, then the store.
  std::vector<guint> signal_sources;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    signal_sources.push_back(g_unix_signal_add(
        signal,
        [](gpointer self) -> gboolean {
          static_cast<App*>(self)->exit(0);
          return G_SOURCE_CONTINUE;
        },
        this));
  }
  gtk_main();
  for (guint source : signal_sources) g_source_remove(source);
  // No dialog answers once the loop has ended: pickers still waiting must not hold the pool.
  close_file_dialogs();
  store_->flush();
  pool_->stop();
  pool_->join();
  return exit_code_;
}

}  // namespace marlune::platform
