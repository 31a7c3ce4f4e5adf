#include "platform/file_dialogs.h"

#include "commands/text.h"
#include "platform/dialog_process.h"
#include "platform/glib_ptr.h"
#include "platform/main_queue.h"

#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace marlune::platform {

namespace fs = std::filesystem;

using Paths = std::vector<std::string>;
using Done = std::function<void(Paths)>;  // empty: cancelled

DialogOptions dialog_options(const DialogRequest& request, const std::function<bool(const std::string&)>& is_folder) {
  DialogOptions options;
  options.kind = request.kind;
  options.multiple = request.multiple;
  options.directory = request.directory;
  if (!request.default_path.empty()) {
    const fs::path path = fs::path(request.default_path).lexically_normal();
    if (is_folder(path.string())) {
      std::string folder = path.string();
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      options.folder = folder;
    } else {
      options.name = path.filename().string();
      options.folder = path.parent_path().string();
    }
  }
  for (const FileType& type : request.filters) {
    DialogFilter filter{type.name, {}};
    for (const std::string& ext : type.extensions) filter.patterns.push_back(ext == "*" ? "*.*" : "*." + ext);
    options.filters.push_back(std::move(filter));
  }
  if (options.filters.empty()) options.filters.push_back({"All Files", {"*.*"}});
  if (!request.filters.empty() && !request.filters.front().extensions.empty() &&
      request.filters.front().extensions.front() != "*")
    options.default_extension = request.filters.front().extensions.front();
  return options;
}

std::string with_default_extension(const DialogOptions& options, const std::string& chosen) {
  if (options.kind != DialogKind::Save || options.default_extension.empty() || chosen.empty()) return chosen;
  if (fs::path(chosen).filename().has_extension()) return chosen;
  return chosen + "." + options.default_extension;
}

std::string gtk_pattern(const std::string& pattern) {
  if (pattern == "*.*") return "*";
  std::string out;
  for (char c : pattern) {
    const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
    if (!lower && !upper) {
      out += c;
      continue;
    }
    const char other = lower ? char(c - 'a' + 'A') : char(c - 'A' + 'a');
    out += '[';
    out += lower ? c : other;
    out += lower ? other : c;
    out += ']';
  }
  return out;
}

Json options_json(const DialogOptions& options) {
  Json filters = Json::array();
  for (const DialogFilter& filter : options.filters) filters.push_back({{"name", filter.name}, {"patterns", filter.patterns}});
  return Json{{"kind", options.kind == DialogKind::Save ? "save" : "open"},
              {"multiple", options.multiple},
              {"directory", options.directory},
              {"folder", to_valid_utf8(options.folder)},
              {"name", to_valid_utf8(options.name)},
              {"filters", std::move(filters)},
              {"default_extension", options.default_extension}};
}

std::optional<DialogOptions> options_from_json(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  auto text = [&](const char* key) -> const std::string* {
    auto it = json.find(key);
    return it != json.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  auto flag = [&](const char* key) -> std::optional<bool> {
    auto it = json.find(key);
    return it != json.end() && it->is_boolean() ? std::optional<bool>(it->get<bool>()) : std::nullopt;
  };
  const std::string *kind = text("kind"), *folder = text("folder"), *name = text("name"),
                    *extension = text("default_extension");
  const auto multiple = flag("multiple"), directory = flag("directory");
  auto filters = json.find("filters");
  if (!kind || (*kind != "open" && *kind != "save") || !folder || !name || !extension || !multiple || !directory ||
      filters == json.end() || !filters->is_array())
    return std::nullopt;
  DialogOptions options;
  options.kind = *kind == "save" ? DialogKind::Save : DialogKind::Open;
  options.multiple = *multiple;
  options.directory = *directory;
  options.folder = *folder;
  options.name = *name;
  options.default_extension = *extension;
  for (const Json& filter : *filters) {
    auto name = filter.is_object() ? filter.find("name") : filters->end();
    auto patterns = filter.is_object() ? filter.find("patterns") : filters->end();
    if (!filter.is_object() || name == filter.end() || !name->is_string() || patterns == filter.end() ||
        !patterns->is_array())
      return std::nullopt;
    DialogFilter out{name->get<std::string>(), {}};
    for (const Json& pattern : *patterns) {
      if (!pattern.is_string()) return std::nullopt;
      out.patterns.push_back(pattern.get<std::string>());
    }
    options.filters.push_back(std::move(out));
  }
  return options;
}

namespace {

std::string arg_error(DialogKind kind, std::string_view key, const Json& value, std::string_view expected) {
  return "invalid args `" + std::string(key) + "` for command `" + (kind == DialogKind::Save ? "save" : "open") +
         "`: invalid type: " + value.type_name() + ", expected " + std::string(expected);
}

bool is_folder(const std::string& path) {
  std::error_code ignored;
  return fs::is_directory(path, ignored);
}

bool exists(const std::string& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

Json framework_answer(const DialogOptions& options, const Paths& paths) {
  if (paths.empty()) return nullptr;
  if (options.kind == DialogKind::Open && options.multiple) {
    Json list = Json::array();
    for (const std::string& path : paths) list.push_back(to_valid_utf8(path));
    return list;
  }
  return to_valid_utf8(paths.front());
}

#ifdef MARLUNE_TESTING
// Main thread only, like every dialog.
std::deque<Json> g_test_answers;
Json g_shown = Json::array();

Paths paths_of_test_answer(const DialogOptions& options, const Json& answer) {
  Paths paths;
  auto add = [&](const std::string& path) {
    std::string full = !fs::path(path).is_absolute() && !options.folder.empty() ? options.folder + "/" + path : path;
    paths.push_back(with_default_extension(options, full));
  };
  if (answer.is_string()) add(answer.get<std::string>());
  if (answer.is_array())
    for (const Json& path : answer) add(path.get<std::string>());
  return paths;
}
#endif

const char* default_title(const DialogOptions& options) {
  if (options.directory) return g_dgettext("gtk30", "Select Folder");
  return options.kind == DialogKind::Save ? g_dgettext("gtk30", "Save File") : g_dgettext("gtk30", "Open File");
}

struct Confirm {
  GtkWindow* parent;
  Modality modality;
  DialogOptions options;
  std::string path;
  Done done;
};

// Our default extension is added after the dialog has checked the typed name, so a
// file that the added extension lands on is confirmed here; declining goes back to
// the dialog with that name.
void confirm_replace(GtkWindow* parent, Modality modality, DialogOptions options, std::string path, Done done) {
  const fs::path file(path);
  const std::string name = file.filename().string(), folder = file.parent_path().filename().string();
  GCharPtr primary(g_strdup_printf(g_dgettext("gtk30", "A file named “%s” already exists.  Do you want to replace it?"),
                                   name.c_str()));
  GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION,
                                          GTK_BUTTONS_NONE, "%s", primary.get());
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(box), g_dgettext("gtk30", "The file already exists in “%s”.  Replacing it will overwrite its contents."),
      folder.c_str());
  gtk_dialog_add_button(GTK_DIALOG(box), g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(box), g_dgettext("gtk30", "_Replace"), GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
  gtk_window_set_modal(GTK_WINDOW(box), modality == Modality::Modal);
  gtk_window_set_role(GTK_WINDOW(box), "dialog");
  auto* confirm = new Confirm{parent, modality, std::move(options), std::move(path), std::move(done)};
  g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
                     std::unique_ptr<Confirm> confirm(static_cast<Confirm*>(data));
                     gtk_widget_destroy(GTK_WIDGET(dialog));
                     if (response == GTK_RESPONSE_ACCEPT) {
                       confirm->done({confirm->path});
                       return;
                     }
                     const fs::path file(confirm->path);
                     confirm->options.folder = file.parent_path().string();
                     confirm->options.name = file.filename().string();
                     show_file_chooser(confirm->parent, confirm->modality, std::move(confirm->options),
                                       std::move(confirm->done));
                   }),
                   confirm);
  gtk_widget_show(box);
}

struct Shown {
  GtkWindow* parent;
  Modality modality;
  DialogOptions options;
  Done done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<Shown> shown(static_cast<Shown*>(data));
  // The dialog was made for this one answer (see show_file_chooser): it goes with it.
  auto owned = GPtr<GtkNativeDialog>::adopt(dialog);
  Paths paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* item = files; item; item = item->next) paths.emplace_back(GCharPtr(static_cast<char*>(item->data)).get());
    g_slist_free(files);
  }
  if (shown->options.kind == DialogKind::Save && paths.size() == 1) {
    std::string path = with_default_extension(shown->options, paths.front());
    if (path != paths.front() && exists(path)) {
      confirm_replace(shown->parent, shown->modality, std::move(shown->options), std::move(path),
                      std::move(shown->done));
      return;
    }
    paths.front() = std::move(path);
  }
  shown->done(std::move(paths));
}

}  // namespace

void show_file_chooser(GtkWindow* parent, Modality modality, DialogOptions options, Done done) {
  const GtkFileChooserAction action = options.directory                  ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                      : options.kind == DialogKind::Save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                                                         : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* native = gtk_file_chooser_native_new(default_title(options), parent, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), modality == Modality::Modal);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, options.kind == DialogKind::Open && options.multiple);
  if (options.kind == DialogKind::Save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (!options.directory) {
    for (const DialogFilter& type : options.filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, type.name.c_str());
      for (const std::string& pattern : type.patterns) gtk_file_filter_add_pattern(filter, gtk_pattern(pattern).c_str());
      gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    }
  }
  if (!options.folder.empty() && g_path_is_absolute(options.folder.c_str()))
    gtk_file_chooser_set_current_folder(chooser, options.folder.c_str());
  if (!options.name.empty()) {
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
      gtk_file_chooser_set_current_name(chooser, options.name.c_str());
    } else {
      // An open dialog has no name box to fill: it selects the file when it is there.
      const std::string path = options.folder.empty() ? options.name : options.folder + "/" + options.name;
      if (g_path_is_absolute(path.c_str()) && exists(path)) gtk_file_chooser_set_filename(chooser, path.c_str());
    }
  }
  auto* shown = new Shown{parent, modality, std::move(options), std::move(done)};
  g_signal_connect(native, "response", G_CALLBACK(on_response), shown);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

namespace {

// Main thread. Shows the dialog and calls `done` once with what the user chose.
void show_dialog(GtkWindow* parent, DialogOptions options, Done done) {
#ifdef MARLUNE_TESTING
  g_shown.push_back(options_json(options));
  if (!g_test_answers.empty()) {
    Json answer = std::move(g_test_answers.front());
    g_test_answers.pop_front();
    done(paths_of_test_answer(options, answer));
    return;
  }
#endif
  if (start_dialog_process(parent, options, done)) return;
  // Without a helper the dialog still shows, here: slow in a huge folder, but a save
  // is never refused for want of a process.
  g_warning("file dialog: no helper process; showing the dialog in the program");
  show_file_chooser(parent, parent ? Modality::Modal : Modality::Modeless, std::move(options), std::move(done));
}

// A picker waiting for its dialog. It holds no thread: the dialog runs on the main loop
// and its answer completes the pick. A pick still open when the loop ends is answered
// "channel closed".
struct PendingPick {
  std::function<void(std::optional<Paths>)> done;
  std::atomic<bool> answered{false};
  void answer(std::optional<Paths> paths) {
    if (!answered.exchange(true)) done(std::move(paths));
  }
};

std::mutex g_waiting_mutex;
std::set<std::shared_ptr<PendingPick>> g_waiting;
bool g_closed = false;

// Shows the dialog from the main loop and calls `done` once with the user's choice.
void ask(DialogOptions options, std::function<void(std::optional<Paths>)> done) {
  auto pick = std::make_shared<PendingPick>();
  pick->done = std::move(done);
  {
    std::unique_lock lock(g_waiting_mutex);
    if (g_closed) {
      lock.unlock();
      pick->answer(std::nullopt);
      return;
    }
    g_waiting.insert(pick);
  }
  auto finish = [pick](std::optional<Paths> paths) {
    {
      std::lock_guard lock(g_waiting_mutex);
      g_waiting.erase(pick);
    }
    pick->answer(std::move(paths));
  };
  post_to_main([options = std::move(options), finish]() mutable {
    show_dialog(nullptr, std::move(options), [finish](Paths paths) { finish(std::move(paths)); });
  });
}

constexpr const char* kChannelClosed = "channel closed";

}  // namespace

std::variant<DialogRequest, std::string> request_from_args(DialogKind kind, const Json& args) {
  DialogRequest request;
  request.kind = kind;
  if (!args.is_object()) return request;
  auto member = [&](const char* key) -> const Json* {
    auto it = args.find(key);
    return it == args.end() || it->is_null() ? nullptr : &*it;
  };
  if (const Json* path = member("defaultPath")) {
    if (!path->is_string()) return arg_error(kind, "defaultPath", *path, "a string");
    request.default_path = path->get<std::string>();
  }
  for (const char* key : {"multiple", "directory"}) {
    if (const Json* flag = member(key)) {
      if (!flag->is_boolean()) return arg_error(kind, key, *flag, "a boolean");
      (std::string_view(key) == "multiple" ? request.multiple : request.directory) = flag->get<bool>();
    }
  }
  if (const Json* filters = member("filters")) {
    if (!filters->is_array()) return arg_error(kind, "filters", *filters, "a sequence");
    for (const Json& filter : *filters) {
      if (!filter.is_object()) return arg_error(kind, "filters", filter, "struct DialogFilter");
      auto name = filter.find("name");
      auto extensions = filter.find("extensions");
      if (name == filter.end() || !name->is_string())
        return arg_error(kind, "filters", name == filter.end() ? Json() : *name, "a string for `name`");
      if (extensions == filter.end() || !extensions->is_array())
        return arg_error(kind, "filters", extensions == filter.end() ? Json() : *extensions,
                         "a sequence for `extensions`");
      FileType type{name->get<std::string>(), {}};
      for (const Json& ext : *extensions) {
        if (!ext.is_string()) return arg_error(kind, "filters", ext, "a string in `extensions`");
        type.extensions.push_back(ext.get<std::string>());
      }
      request.filters.push_back(std::move(type));
    }
  }
  return request;
}

void run_file_dialog(GtkWindow* parent, DialogKind kind, const Json& args, Reply reply) {
  auto request = request_from_args(kind, args);
  if (auto* error = std::get_if<std::string>(&request)) {
    reply(CommandResult::fail(*error));
    return;
  }
  DialogOptions options = dialog_options(std::get<DialogRequest>(request), is_folder);
  DialogOptions kept = options;
  show_dialog(parent, std::move(options), [kept = std::move(kept), reply = std::move(reply)](Paths paths) {
    reply(CommandResult::ok(framework_answer(kept, paths)));
  });
}

void add_picker_bodies(CommandBodies& bodies, TaskRunner run_task) {
  bodies.pick_open_files = [](const Caller&, Reply reply) {
    ask(dialog_options({DialogKind::Open, true, false, open_files_types(), {}}, is_folder),
        [reply](std::optional<Paths> answer) {
          if (!answer) return reply(CommandResult::fail(kChannelClosed));
          Json paths = Json::array();
          for (const std::string& path : *answer) paths.push_back(to_valid_utf8(path));
          reply(CommandResult::ok(std::move(paths)));
        });
  };
  bodies.pick_save_destination = [](const Caller&, const std::string& suggested, Reply reply) {
    DialogOptions options = dialog_options({DialogKind::Save, false, false, {}, {}}, is_folder);
    options.name = suggested;  // the file-name box exactly as given; no folder taken from it
    ask(std::move(options), [reply](std::optional<Paths> answer) {
      if (!answer) return reply(CommandResult::fail(kChannelClosed));
      reply(CommandResult::ok(answer->empty() ? Json() : Json(to_valid_utf8(answer->front()))));
    });
  };
  bodies.pick_image_data_url = [run_task](const Caller&, Reply reply) {
    ask(dialog_options({DialogKind::Open, false, false, image_types(), {}}, is_folder),
        [reply, run_task](std::optional<Paths> answer) {
          if (!answer) return reply(CommandResult::fail(kChannelClosed));
          if (answer->empty()) return reply(CommandResult::ok());
          // Reading the picture is work for the pool, not for the main loop.
          run_task([reply, path = answer->front()] {
            try {
              reply(image_data_url(path));
            } catch (const std::exception& e) {
              reply(CommandResult::fail(e.what()));
            }
          });
        });
  };
}

void close_file_dialogs() {
  std::set<std::shared_ptr<PendingPick>> waiting;
  {
    std::lock_guard lock(g_waiting_mutex);
    g_closed = true;
    waiting.swap(g_waiting);
  }
  for (const auto& pick : waiting) pick->answer(std::nullopt);
  end_dialog_processes();
}

#ifdef MARLUNE_TESTING
CommandResult run_dialog_test_command(std::string_view command, const Json& args) {
  if (command == "answer_dialogs") {
    const Json* answers = args.is_object() && args.contains("answers") ? &args["answers"] : nullptr;
    if (!answers || !answers->is_array())
      return CommandResult::fail("invalid args `answers` for command `answer_dialogs`: expected a sequence");
    for (const Json& answer : *answers) {
      bool valid = answer.is_null() || answer.is_string() || answer.is_array();
      if (answer.is_array())
        for (const Json& path : answer) valid = valid && path.is_string();
      if (!valid)
        return CommandResult::fail("invalid args `answers` for command `answer_dialogs`: " + json_text(answer) +
                                   " is not null, a path or a list of paths");
    }
    for (const Json& answer : *answers) g_test_answers.push_back(answer);
    return CommandResult::ok();
  }
  if (command == "shown_dialogs") {
    Json shown = std::move(g_shown);
    g_shown = Json::array();
    return CommandResult::ok(std::move(shown));
  }
  return CommandResult::fail("Command plugin:test|" + std::string(command) + " not found");
}
#endif

}  // namespace marlune::platform
