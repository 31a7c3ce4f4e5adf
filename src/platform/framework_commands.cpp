#include "platform/framework_commands.h"

#include "commands/opener.h"
#include "launch_guard.h"

#include "platform/app_window.h"
#include "platform/compat.h"
#include "platform/file_dialogs.h"
#include "platform/glib_ptr.h"
#include "platform/message_box.h"
#include "platform/page_shim.h"

#include <gio/gio.h>

#include <filesystem>
#include <new>


namespace marlune::platform {

namespace {

CommandResult not_found(std::string_view key) { return CommandResult::fail("Command " + std::string(key) + " not found"); }

std::optional<GdkWindowEdge> edge_of(std::string_view direction) {
  static const std::pair<std::string_view, GdkWindowEdge> kEdges[] = {
      {"North", GDK_WINDOW_EDGE_NORTH},         {"South", GDK_WINDOW_EDGE_SOUTH},
      {"East", GDK_WINDOW_EDGE_EAST},           {"West", GDK_WINDOW_EDGE_WEST},
      {"NorthEast", GDK_WINDOW_EDGE_NORTH_EAST}, {"NorthWest", GDK_WINDOW_EDGE_NORTH_WEST},
      {"SouthEast", GDK_WINDOW_EDGE_SOUTH_EAST}, {"SouthWest", GDK_WINDOW_EDGE_SOUTH_WEST}};
  for (auto [name, edge] : kEdges)
    if (name == direction) return edge;
  return std::nullopt;
}

void toggle_maximize(GtkWindow* window) {
  if (gtk_window_is_maximized(window))
    gtk_window_unmaximize(window);
  else
    gtk_window_maximize(window);
}

CommandResult window_command(App& app, App::Window& w, std::string_view command, const Json& args) {
  GtkWindow* window = w.window;
  if (command == "minimize") {
    gtk_window_iconify(window);
  } else if (command == "maximize") {
    gtk_window_maximize(window);
  } else if (command == "unmaximize") {
    gtk_window_unmaximize(window);
  } else if (command == "toggle_maximize" || command == "internal_toggle_maximize") {
    if (command == "internal_toggle_maximize" && !w.config->resizable) return CommandResult::ok();
    toggle_maximize(window);
  } else if (command == "close") {
    app.request_close(w.label);
  } else if (command == "is_maximized") {
    return CommandResult::ok(static_cast<bool>(gtk_window_is_maximized(window)));
  } else if (command == "is_fullscreen") {
    return CommandResult::ok(w.fullscreen);
  } else if (command == "is_visible") {
    return CommandResult::ok(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(window))));
  } else if (command == "is_focused") {
    return CommandResult::ok(static_cast<bool>(gtk_window_is_active(window)));
  } else if (command == "is_resizable") {
    return CommandResult::ok(static_cast<bool>(gtk_window_get_resizable(window)));
  } else if (command == "is_decorated") {
    return CommandResult::ok(static_cast<bool>(gtk_window_get_decorated(window)));
  } else if (command == "title") {
    return CommandResult::ok(std::string(gtk_window_get_title(window) ? gtk_window_get_title(window) : ""));
  } else if (command == "set_fullscreen") {
    if (!args.is_object() || !args.contains("value") || !args["value"].is_boolean())
      return CommandResult::fail("invalid args `value` for command `set_fullscreen`: command set_fullscreen missing required key value");
    if (args["value"].get<bool>())
      gtk_window_fullscreen(window);
    else
      gtk_window_unfullscreen(window);
  } else if (command == "show") {
    app.show(w.label);
  } else if (command == "set_focus") {
    compat::present(window);
  } else if (command == "start_dragging") {
    if (w.press_button == 0) return CommandResult::fail("no pointer press to start dragging from");
    gtk_window_begin_move_drag(window, w.press_button, w.press_root_x, w.press_root_y, w.press_time);
  } else if (command == "start_resize_dragging") {
    std::string direction = args.is_object() && args.contains("value") && args["value"].is_string()
                                ? args["value"].get<std::string>()
                                : std::string();
    auto edge = edge_of(direction);
    if (!edge) return CommandResult::fail("unknown resize direction " + json_text(Json(direction)));
    if (w.press_button == 0) return CommandResult::fail("no pointer press to start resizing from");
    gtk_window_begin_resize_drag(window, *edge, w.press_button, w.press_root_x, w.press_root_y, w.press_time);
  } else {
    return not_found("plugin:window|" + std::string(command));
  }
  return CommandResult::ok();
}

// The opener: web, mail and telephone addresses and existing local paths, with GIO's
// default handler; never through a shell.
CommandResult open_target(const Json& args) {
  if (!args.is_object() || !args.contains("path") || !args["path"].is_string())
    return CommandResult::fail("invalid args `path` for command `open`: command open missing required key path");
  auto target = open_target_of(args["path"].get<std::string>());
  if (auto* refused = std::get_if<std::string>(&target)) return CommandResult::fail(*refused);
  const OpenTarget& open = std::get<OpenTarget>(target);
  std::string uri;
  if (open.kind == OpenTarget::Kind::Address) {
    uri = open.text;
  } else {
    auto file = GPtr<GFile>::adopt(g_file_new_for_path(open.text.c_str()));
    uri = GCharPtr(g_file_get_uri(file.get())).get();
  }
  // The handler starts with the environment the user gave the app, not the engine's library.
  auto launch = GPtr<GAppLaunchContext>::adopt(g_app_launch_context_new());
  if (const auto before = preload_before_shim()) {
    if (before->value) g_app_launch_context_setenv(launch.get(), "LD_PRELOAD", before->value->c_str());
    else g_app_launch_context_unsetenv(launch.get(), "LD_PRELOAD");
  }
  GError* raw_error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), launch.get(), &raw_error)) {
    GErrorPtr error(raw_error);
    return CommandResult::fail(error ? error->message : "no application can open " + uri);
  }
  return CommandResult::ok();
}

struct DialogAnswer {
  Reply reply;
  bool ok_cancel = false;
  bool answered = false;
  // A box that goes with its window unanswered is a Cancel: the call still gets its answer.
  ~DialogAnswer() {
    if (!answered) reply(CommandResult::ok(ok_cancel ? Json(false) : Json(true)));
  }
};

void on_dialog_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* answer = static_cast<DialogAnswer*>(data);
  const bool ok = response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES;
  if (!answer->answered) answer->reply(CommandResult::ok(answer->ok_cancel ? Json(ok) : Json(true)));
  answer->answered = true;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// A message box; with buttons "OkCancel" it answers whether OK was chosen, which is
// what the page's confirm() resolves to. It answers when the box is closed.
void message_dialog(App::Window& caller, const Json& args, Reply reply) {
  std::string message = args.is_object() && args.contains("message") && args["message"].is_string()
                            ? args["message"].get<std::string>()
                            : std::string();
  std::string title = args.is_object() && args.contains("title") && args["title"].is_string()
                          ? args["title"].get<std::string>()
                          : std::string();
  std::string buttons = args.is_object() && args.contains("buttons") && args["buttons"].is_string()
                            ? args["buttons"].get<std::string>()
                            : std::string("Ok");
  const bool ok_cancel = buttons == "OkCancel";
  GtkWidget* dialog = message_box_new(caller.window, title, message, ok_cancel ? Buttons::OkCancel : Buttons::Ok);
  auto* answer = new DialogAnswer{std::move(reply), ok_cancel};
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_dialog_response), answer,
                        [](gpointer data, GClosure*) { delete static_cast<DialogAnswer*>(data); }, GConnectFlags(0));
  show_message_box(dialog);
}

}  // namespace

void run_framework_command(App& app, App::Window& caller, std::string_view key, const Json& args, Reply reply) {
#ifdef MARLUNE_TESTING
  // Test builds: "plugin:test|throw" {what, on} throws from a service on the main thread
  // (on "main") or from a pool task that answers as it unwinds (on "worker"), so that
  // tests see what the bridge and the pool make of it.
  if (key == "plugin:test|throw") {
    const std::string what = args.is_object() ? args.value("what", "") : "";
    auto throw_it = [what] {
      if (what == "bad_alloc") throw std::bad_alloc();
      if (what == "filesystem_error")
        throw std::filesystem::filesystem_error("status", "/too\xfflong", std::make_error_code(std::errc::filename_too_long));
      throw 7;
    };
    if (args.is_object() && args.value("on", "") == "worker") {
      app.spawn([throw_it, reply] {
        struct AnswerOnUnwind {
          Reply reply;
          ~AnswerOnUnwind() { reply(CommandResult::ok()); }
        } answer{reply};
        throw_it();
      });
      return;
    }
    throw_it();
  }
  // Test builds: "plugin:test|launch_guard" answers what the program's recvmsg has seen
  // of the engine's pid reads (launch_guard.h).
  if (key == "plugin:test|launch_guard") {
    const LaunchGuardCounts counts = launch_guard_counts();
    reply(CommandResult::ok(
        Json{{"active", counts.active}, {"pid_reads", counts.pid_reads}, {"answered", counts.answered}}));
    return;
  }
  // Test builds: "plugin:test|saves_pending" answers whether the caller's page said it holds
  // edits not yet written (the command saves_pending), which the exit waits longer for.
  if (key == "plugin:test|saves_pending") {
    reply(CommandResult::ok(caller.saves_pending));
    return;
  }
  // Test builds answer file dialogs from the test (see file_dialogs.h); no grant covers these keys.
  if (key.starts_with("plugin:test|")) {
    reply(run_dialog_test_command(key.substr(std::string_view("plugin:test|").size()), args));
    return;
  }
#endif
  // The bridge lets only our own pages this far; the grant decides per key.
  if (app.context().permission_grant.check(key, caller.label, caller.label, CallOrigin{true, {}}).empty()) {
    reply(CommandResult::fail(not_allowed_by_grant(key)));
    return;
  }
  std::string_view rest = key.substr(std::string_view("plugin:").size());
  auto bar = rest.find('|');
  if (bar == std::string_view::npos) {
    reply(not_found(key));
    return;
  }
  std::string_view service = rest.substr(0, bar);
  std::string_view command = rest.substr(bar + 1);

  if (service == "window") {
    reply(window_command(app, caller, command, args));
  } else if (service == "event") {
    // Every page receives every event; the page keeps its own listeners.
    if (command == "listen" || command == "unlisten") {
      reply(CommandResult::ok());
    } else if (command == "emit" && args.is_object() && args.contains("event") && args["event"].is_string()) {
      app.emit(args["event"].get<std::string>(), args.value("payload", Json()));
      reply(CommandResult::ok());
    } else {
      reply(not_found(key));
    }
  } else if (service == "dialog" && command == "message") {
    message_dialog(caller, args, std::move(reply));
  } else if (service == "dialog" && (command == "open" || command == "save")) {
    run_file_dialog(caller.window, command == "save" ? DialogKind::Save : DialogKind::Open, args, std::move(reply));
  } else if (service == "shell" && command == "open") {
    reply(open_target(args));
  } else if (service == "store") {
    reply(app.store().call(command, args));
  } else {
    reply(not_found(key));
  }
}

}  // namespace marlune::platform
