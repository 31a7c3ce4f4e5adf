#include "platform/file_dialogs.h"

#include "commands/text.h"
#include "platform/dialog_process.h"
#include "platform/pending_picks.h"

#include <filesystem>
#include <utility>

namespace marlune::platform {

namespace fs = std::filesystem;

namespace {

using Paths = std::vector<std::string>;
using Done = std::function<void(Paths)>;  // empty: cancelled

bool is_folder(const std::string& path) {
  std::error_code ignored;
  return fs::is_directory(path, ignored);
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

// Main thread. Shows the dialog and calls `done` once with what the user chose.
void show_dialog(GtkWindow* parent, DialogOptions options, Done done) {
#ifdef MARLUNE_TESTING
  if (Paths answer; take_test_answer(options, answer)) {
    done(std::move(answer));
    return;
  }
#endif
  if (start_dialog_process(parent, options, done)) return;
  // Without a helper the dialog still shows, here: slow in a huge folder, but a save
  // is never refused for want of a process.
  g_warning("file dialog: no helper process; showing the dialog in the program");
  show_file_chooser(parent, parent ? Modality::Modal : Modality::Modeless, std::move(options), std::move(done));
}

// Shows the dialog from the main loop and calls `done` once with the user's choice; a
// pick still open when the loop ends is answered "channel closed".
void ask(DialogOptions options, PickDone done) {
  wait_for_pick([options = std::move(options)](PickShown shown) mutable {
    show_dialog(nullptr, std::move(options), std::move(shown));
  }, std::move(done));
}

constexpr const char* kChannelClosed = "channel closed";

}  // namespace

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
  close_waiting_picks();
  end_dialog_processes();
}

}  // namespace marlune::platform
