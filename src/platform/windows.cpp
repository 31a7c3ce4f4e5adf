// The window registry: the declared windows created from the window table, found by
// label, and the window messages of the shell's AppHandle.
#include "platform/app.h"

#include "platform/app_window.h"
#include "platform/compat.h"
#include "platform/main_queue.h"
#include "platform/placeholder.h"

#include <memory>
#include <utility>

namespace marlune::platform {

namespace {

// Gives an empty pointer for a size that is not positive or for too few bytes: a 32 by 32 image
// needs 32 * 32 * 4 = 4096. Rows are taken as packed, width * 4 bytes each. g_bytes_new copies the
// pixels, so the pixbuf does not depend on `image` afterwards.
GPtr<GdkPixbuf> pixbuf_from(const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4)
    return {};
  auto bytes = GPtr<GBytes>::adopt(g_bytes_new(image.rgba.data(), image.rgba.size()));
  return GPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, image.width,
                                                          image.height, image.width * 4));
}

gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* window = static_cast<App::Window*>(data);
  // GDK reports a double click as an extra event of another type after the ordinary presses, and
  // that one is not recorded. FALSE lets the view handle the press as usual.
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
  // Destroying the widget directly sends no "delete-event"; its "destroy" signal then leads to
  // window_destroyed().
  if (window->window) gtk_widget_destroy(GTK_WIDGET(window->window));
}

}  // namespace

// Makes window_exists() answer false while the window may still be in the registry.
// window_destroyed() erases the label again, which does nothing if it is already gone.
void AppAccess::forget_label(App& app, const std::string& label) {
  std::lock_guard lock(app.labels_mutex_);
  app.live_labels_.erase(label);
}

void AppAccess::destroyed(GtkWidget*, gpointer data) {
  auto* window = static_cast<App::Window*>(data);
  window->owner->window_destroyed(window);
}

// Makes the windows in table order and returns nullopt, or a message at the first failure; windows
// made before that stay in windows_.
std::optional<std::string> App::create_windows() {
  bool first_shared = true;
  for (const WindowConfig& config : context_.config.windows) {
    if (!config.create) continue;
    auto window = std::make_unique<Window>();
    window->owner = this;
    window->label = config.label;
    // This points into the configuration's own list, so that list must not be changed while
    // windows exist.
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
    // One minimum is enough; the missing one is passed as 0, so a minWidth of 400 alone gives 400
    // by 0.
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
    if (auto icon = pixbuf_from(context_.default_window_icon)) gtk_window_set_icon(window->window, icon.get());
    // The visual has to be chosen before the widget is realized. Without an alpha visual on the
    // screen the window keeps its default one. Being app-paintable stops GTK from drawing its own
    // background behind the page.
    if (config.transparent) {
      if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget)))
        gtk_widget_set_visual(widget, visual);
      gtk_widget_set_app_paintable(widget, TRUE);
    }

    const bool shared = !config.transparent;
    // The first opaque window's view is made on its own and becomes shared_view_; later opaque
    // ones are made related to it. For a transparent window followed by two opaque ones, the calls
    // pass false, false, true. shared_view_ must therefore be set before the next turn of this
    // loop.
    window->view = make_view(config, shared && !first_shared);
    window->events_page = feed_.add_page();
    if (shared && first_shared) {
      shared_view_ = window->view;
      first_shared = false;
    }
    // A web view paints an opaque background by default, which would hide the window's
    // transparency.
    if (config.transparent) {
      GdkRGBA clear{0, 0, 0, 0};
      webkit_web_view_set_background_color(window->view, &clear);
    }
    // GTK sizes a window that can't be resized by what its content requests, not by the default
    // size, so the view has to ask for the configured size.
    if (!config.resizable)
      gtk_widget_set_size_request(GTK_WIDGET(window->view), static_cast<int>(config.width),
                                  static_cast<int>(config.height));
    if (config.transparent) {
      gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(window->view));
    } else {
      GtkWidget* overlay = gtk_overlay_new();
      gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(window->view));
      // The callbacks hold `this` and are asked at paint time, so the App must outlive these
      // widgets.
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

    // The handlers keep this plain pointer. It stays valid when the unique_ptr moves into
    // windows_, since the Window itself does not move. They are connected before the window is
    // shown or loaded below, so the first "map-event" and "load-changed" are not missed.
    Window* raw = window.get();
    g_signal_connect(widget, "delete-event", G_CALLBACK(AppAccess::delete_requested), raw);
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

// Runs inside the widget's "destroy" emission. The label, timers and handlers go first, then the
// pointers are cleared, and only then does the entry leave windows_, so that nothing is left to
// reach a half-removed window.
void App::window_destroyed(Window* window) {
  {
    std::lock_guard lock(labels_mutex_);
    live_labels_.erase(window->label);
  }
  open_files_.forget(window->label);
  // Compared before window->view is cleared below. With shared_view_ null, make_view() does not
  // relate a new view to the one that is gone.
  if (window->view == shared_view_) shared_view_ = nullptr;
  // The id is zeroed as it is taken, so the same source is not removed twice.
  if (window->reload_timer) g_source_remove(std::exchange(window->reload_timer, 0));
  if (window->recovery_check) g_source_remove(std::exchange(window->recovery_check, 0));
  // Nothing may call back into the window once it is gone: its view and the view's
  // content manager can outlive it for a moment (the engine holds them while their
  // process ends).
  g_signal_handlers_disconnect_by_data(window->window, window);
  if (window->view) {
    g_signal_handlers_disconnect_by_data(window->view, window);
    // The bridge handler was connected with the App as its data, not the window. Each view has its
    // own content manager, so this leaves the other windows' bridges connected.
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(window->view), this);
  }
  window->window = nullptr;
  window->view = nullptr;
  // A script of events still on its way there holds up no other page.
  if (window->events_page) feed_.remove_page(std::exchange(window->events_page, 0));
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->get() == window) {
      // Signal handlers still hold the pointer until this emission ends.
      std::unique_ptr<Window> gone = std::move(*it);
      windows_.erase(it);
      // The task does nothing itself: letting go of its capture is what frees the Window. A
      // shared_ptr keeps the lambda copyable, which a unique_ptr would not.
      post_to_main([gone = std::shared_ptr<Window>(std::move(gone))] {});
      break;
    }
  }
  // The others may have been waiting on its page alone for the next script.
  if (!windows_.empty()) deliver_events();
  // The framework's own end: no window left at all.
  if (windows_.empty() && !quitting_) exit(0);
}

// A window that is closing or already destroyed is not found, so messages sent to its label have
// no effect.
App::Window* App::find(std::string_view label) {
  for (auto& window : windows_)
    if (window->label == label && window->window && !window->closing) return window.get();
  return nullptr;
}

// Unlike the search by label, this also finds a window that is closing.
App::Window* App::find(WebKitWebView* view) {
  for (auto& window : windows_)
    if (window->view == view) return window.get();
  return nullptr;
}

// Runs `op` at once on the main thread and otherwise queues it. The queued task owns a copy of the
// label, as the caller's text may be gone by then, and looks the window up only when it runs, as
// the window may be gone too. `op` is a plain function pointer, so the lambdas passed here can't
// capture anything and work through their two arguments.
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
  // Asks the locked set of labels rather than windows_, which is read without a lock.
  std::lock_guard lock(labels_mutex_);
  return live_labels_.contains(label);
}

void App::show(std::string_view label) {
  on_window(label, [](App& app, Window& w) {
    app.ensure_loaded(w);
    // Set once: showing "splash", then "main", then another window leaves "main" here. It is
    // settled before load_rest_after_first_shown() is called.
    if (app.first_shown_.empty() && w.label != "splash") app.first_shown_ = w.label;
    app.load_rest_after_first_shown(w);
    // A window manager may place a window anew each time it is mapped, so the size and position
    // saved by hide() are put back before the show. A window already visible is left where the
    // user has it.
    if (!gtk_widget_get_visible(GTK_WIDGET(w.window))) {
      if (w.hidden_size) gtk_window_resize(w.window, w.hidden_size->first, w.hidden_size->second);
      if (w.hidden_position) gtk_window_move(w.window, w.hidden_position->first, w.hidden_position->second);
    }
    gtk_widget_show(GTK_WIDGET(w.window));
  });
}

void App::hide(std::string_view label) {
  on_window(label, [](App&, Window& w) {
    // Only a visible window is measured, so a second hide() keeps the values saved by the first.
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
    // Looked up when the task runs: if an earlier request has already set the window closing, this
    // one does nothing.
    Window* window = find(label);
    if (!window) return;
    // GTK ignores a close of a window that was never shown, as `main` is after an
    // --app= start; such a close takes the same way through the close policy.
    if (gtk_widget_get_realized(GTK_WIDGET(window->window))) {
      gtk_window_close(window->window);
    } else if (!AppAccess::delete_requested(GTK_WIDGET(window->window), nullptr, window)) {
      gtk_widget_destroy(GTK_WIDGET(window->window));
    }
  });
}

void App::set_icon(std::string_view label, RgbaImage icon) {
  // on_window() takes no captures, so the icon needs a task of its own. The task owns copies of
  // the label and the pixels, and an image that pixbuf_from() rejects leaves the present icon in
  // place.
  auto apply = [this, label = std::string(label), icon] {
    Window* window = find(label);
    if (!window) return;
    if (auto pixbuf = pixbuf_from(icon)) gtk_window_set_icon(window->window, pixbuf.get());
  };
  if (on_main_thread())
    apply();
  else
    post_to_main(std::move(apply));
}

// Reads windows_ and the widget without a lock, as labels() reads the registry, so both belong on
// the main thread. An unknown or closing window counts as not visible.
bool App::is_visible(std::string_view label) {
  Window* window = find(label);
  return window && gtk_widget_get_visible(GTK_WIDGET(window->window));
}

// The labels come in the order the windows were created, as copies that stay valid when a window
// goes.
std::vector<std::string> App::labels() {
  std::vector<std::string> out;
  for (auto& window : windows_)
    if (window->window && !window->closing) out.push_back(window->label);
  return out;
}

}  // namespace marlune::platform
