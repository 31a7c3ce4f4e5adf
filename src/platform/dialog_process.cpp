#include "platform/dialog_process.h"

#include "platform/glib_ptr.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <gdk/gdkx.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <set>
#include <utility>

namespace marlune::platform {

using Paths = std::vector<std::string>;

std::string encode_request(const HelperRequest& request) {
  return Json{{"options", options_json(request.options)}, {"parent", request.parent}, {"program", request.program}}
      .dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<HelperRequest> decode_request(std::string_view text) {
  const Json json = parse_bounded_json(text);
  if (!json.is_object()) return std::nullopt;
  auto options = json.find("options"), parent = json.find("parent"), program = json.find("program");
  if (options == json.end() || parent == json.end() || !parent->is_number_unsigned() || program == json.end() ||
      !program->is_string())
    return std::nullopt;
  auto decoded = options_from_json(*options);
  if (!decoded) return std::nullopt;
  return HelperRequest{std::move(*decoded), parent->get<std::uint64_t>(), program->get<std::string>()};
}

std::string encode_answer(const Paths& paths) {
  Json files = Json::array();
  for (const std::string& path : paths) {
    // The dialog answers absolute paths only, the one kind a file URI holds.
    if (GCharPtr uri{g_filename_to_uri(path.c_str(), nullptr, nullptr)}) files.push_back(uri.get());
  }
  return Json{{"files", std::move(files)}}.dump();
}

std::optional<Paths> decode_answer(std::string_view text) {
  const Json json = parse_bounded_json(text);
  if (!json.is_object()) return std::nullopt;
  auto files = json.find("files");
  if (files == json.end() || !files->is_array()) return std::nullopt;
  Paths paths;
  for (const Json& file : *files) {
    if (!file.is_string()) return std::nullopt;
    char* host = nullptr;
    GCharPtr path{g_filename_from_uri(file.get_ptr<const std::string*>()->c_str(), &host, nullptr)};
    GCharPtr owned_host{host};
    if (!path || host) return std::nullopt;
    paths.emplace_back(path.get());
  }
  return paths;
}

// --- The program's side ---

namespace {

// The parent takes no input while a dialog of its own is up, as under a modal dialog
// in this process; the program's other windows go on as before. Its keyboard focus
// comes back with its input.
constexpr char kHeld[] = "marlune-dialogs-over";
constexpr char kFocus[] = "marlune-focus-before-dialog";

void hold_input(GtkWindow* window) {
  const int held = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(window), kHeld));
  g_object_set_data(G_OBJECT(window), kHeld, GINT_TO_POINTER(held + 1));
  if (held) return;
  if (GtkWidget* focus = gtk_window_get_focus(window))
    g_object_set_data_full(G_OBJECT(window), kFocus, g_object_ref(focus), g_object_unref);
  gtk_widget_set_sensitive(GTK_WIDGET(window), FALSE);
}

void release_input(GtkWindow* window) {
  const int held = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(window), kHeld)) - 1;
  g_object_set_data(G_OBJECT(window), kHeld, GINT_TO_POINTER(held));
  if (held > 0) return;
  gtk_widget_set_sensitive(GTK_WIDGET(window), TRUE);
  auto* focus = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window), kFocus));
  if (focus && gtk_widget_get_toplevel(focus) == GTK_WIDGET(window)) gtk_widget_grab_focus(focus);
  g_object_set_data(G_OBJECT(window), kFocus, nullptr);
}

// A dialog shown by a helper. Owned by the reading of its answer (on_ended, then
// on_decoded), which always completes while the loop runs; answered at most once.
struct Running {
  GPtr<GSubprocess> process;
  GtkWindow* parent = nullptr;  // null once answered or gone
  gulong on_hide = 0, on_destroy = 0;
  std::function<void(Paths)> done;
  bool answered = false;
};

std::set<Running*> g_running;  // main thread only
pid_t g_program = 0;

void answer(Running* running, Paths paths) {
  if (running->answered) return;
  running->answered = true;
  g_running.erase(running);
  if (running->parent) {
    g_signal_handler_disconnect(running->parent, running->on_hide);
    g_signal_handler_disconnect(running->parent, running->on_destroy);
    release_input(running->parent);
    running->parent = nullptr;
  }
  auto done = std::move(running->done);
  done(std::move(paths));
}

// A parent that is hidden (an app window's close) or goes takes its dialog along.
void on_parent_gone(GtkWidget*, gpointer data) {
  auto* running = static_cast<Running*>(data);
  g_subprocess_force_exit(running->process.get());
  answer(running, {});
}

// A helper's answer, read back off the main thread: tens of thousands of files take
// a while to decode.
struct Ended {
  std::unique_ptr<Running> running;
  GPtr<GBytes> out;
  std::optional<Paths> paths;
};

void decode_off_main(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* ended = static_cast<Ended*>(data);
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_bytes_get_data(ended->out.get(), &size));
  ended->paths = decode_answer(std::string_view(bytes ? bytes : "", size));
  g_task_return_boolean(task, TRUE);
}

void on_decoded(GObject*, GAsyncResult* result, gpointer) {
  std::unique_ptr<Ended> ended(static_cast<Ended*>(g_task_get_task_data(G_TASK(result))));
  if (!ended->paths && !ended->running->answered) g_warning("file dialog: the helper ended without an answer");
  answer(ended->running.get(), ended->paths.value_or(Paths{}));
}

void on_ended(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Running> running(static_cast<Running*>(data));
  GSubprocess* process = G_SUBPROCESS(source);
  GBytes* out = nullptr;
  GError* error = nullptr;
  if (!g_subprocess_communicate_finish(process, result, &out, nullptr, &error)) {
    g_warning("file dialog: %s", error->message);
    g_error_free(error);
  }
  auto bytes = GPtr<GBytes>::adopt(out);
  if (!bytes || !g_subprocess_get_if_exited(process) || g_subprocess_get_exit_status(process) != 0) {
    if (!running->answered) g_warning("file dialog: the helper ended without an answer");
    answer(running.get(), {});
    return;
  }
  auto* ended = new Ended{std::move(running), std::move(bytes), std::nullopt};
  GTask* task = g_task_new(nullptr, nullptr, on_decoded, nullptr);
  g_task_set_task_data(task, ended, nullptr);  // on_decoded takes it back
  g_task_run_in_thread(task, decode_off_main);
  g_object_unref(task);
}

// In the helper between fork and exec: it dies with the program, however the program
// ends. Only async-signal-safe calls.
void die_with_program(gpointer) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != g_program) ::_exit(1);  // the program went before the line above
}

}  // namespace

bool start_dialog_process(GtkWindow* parent, const DialogOptions& options, std::function<void(Paths)> done) {
  HelperRequest request{options, 0, g_get_prgname() ? g_get_prgname() : ""};
  if (parent) {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(parent));
    if (window && GDK_IS_X11_WINDOW(window)) request.parent = gdk_x11_window_get_xid(window);
  }
  g_program = ::getpid();
  // The answer comes on stdout; the helper's messages go where ours go.
  auto launcher = GPtr<GSubprocessLauncher>::adopt(
      g_subprocess_launcher_new(GSubprocessFlags(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE)));
  g_subprocess_launcher_set_child_setup(launcher.get(), die_with_program, nullptr, nullptr);
  // This very executable, even when its file has been replaced since it started.
  const char* argv[] = {"/proc/self/exe", "--file-dialog", nullptr};
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_launcher_spawnv(launcher.get(), argv, &error);
  if (!process) {
    g_warning("file dialog: cannot start the helper: %s", error->message);
    g_error_free(error);
    return false;
  }
  auto* running = new Running{GPtr<GSubprocess>::adopt(process), nullptr, 0, 0, std::move(done), false};
  if (parent) {
    running->parent = parent;
    running->on_hide = g_signal_connect(parent, "hide", G_CALLBACK(on_parent_gone), running);
    running->on_destroy = g_signal_connect(parent, "destroy", G_CALLBACK(on_parent_gone), running);
    hold_input(parent);
  }
  g_running.insert(running);
  const std::string text = encode_request(request);
  auto input = GPtr<GBytes>::adopt(g_bytes_new(text.data(), text.size()));
  g_subprocess_communicate_async(process, input.get(), nullptr, on_ended, running);
  return true;
}

void end_dialog_processes() {
  const std::set<Running*> running = g_running;
  for (Running* one : running) {
    g_subprocess_force_exit(one->process.get());
    answer(one, {});
  }
}

// --- The helper's side ---

namespace {

// Every window of the helper that has no parent of its own (the dialog, its replace
// question) stands over the program's window, before it is mapped: the window
// manager places it there and keeps it above.
gboolean over_parent(GSignalInvocationHint*, guint, const GValue* params, gpointer parent) {
  GObject* object = static_cast<GObject*>(g_value_get_object(&params[0]));
  if (!GTK_IS_WINDOW(object)) return TRUE;
  GtkWindow* window = GTK_WINDOW(object);
  if (gtk_window_get_transient_for(window) || gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL) return TRUE;
  if (GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(window))) gdk_window_set_transient_for(own, GDK_WINDOW(parent));
  return TRUE;
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t wrote = ::write(fd, text.data(), text.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    text.remove_prefix(std::size_t(wrote));
  }
  return true;
}

}  // namespace

int run_dialog_helper(int argc, char** argv) {
  // The answer goes out on a descriptor of its own: whatever else is printed here, or
  // by anything started from here, lands on stderr and cannot spoil it.
  const int answer_fd = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
  ::dup2(2, 1);
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(0, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, std::size_t(got));
  }
  if (const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC); null >= 0) {
    ::dup2(null, 0);
    ::close(null);
  }
  auto request = decode_request(text);
  if (answer_fd < 0 || !request) {
    std::fprintf(stderr, "%s: not a file dialog request\n", argc > 0 ? argv[0] : "marlune");
    return 2;
  }
  // The dialog's windows carry the program's name and class, as its own windows do.
  if (!request->program.empty()) g_set_prgname(request->program.c_str());
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "%s --file-dialog: cannot open display\n", request->program.c_str());
    return 3;
  }
  GdkDisplay* display = gdk_display_get_default();
  GdkWindow* parent = nullptr;
  if (request->parent && GDK_IS_X11_DISPLAY(display))
    parent = gdk_x11_window_foreign_new_for_display(display, Window(request->parent));
  if (parent) g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, over_parent, parent, nullptr);

  std::optional<Paths> chosen;
  show_file_chooser(nullptr, parent ? Modality::Modal : Modality::Modeless, std::move(request->options),
                    [&](Paths paths) { chosen = std::move(paths); });
  while (!chosen) gtk_main_iteration();
  const bool sent = write_all(answer_fd, encode_answer(*chosen) + "\n");
  ::close(answer_fd);
  return sent ? 0 : 4;
}

}  // namespace marlune::platform
