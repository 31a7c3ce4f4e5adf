// The system's open and save dialogs (GtkFileChooserNative): the framework's
// "plugin:dialog|open" and "plugin:dialog|save" and the three picker commands. Each
// dialog is shown by a helper process (dialog_process.h); only when none can be
// started does it show in this process.
//
// What a dialog is asked for (a request) becomes what the user sees (its options) in
// a display-free step; only showing the options needs GTK and the main thread.
#pragma once

#include "commands/command.h"
#include "commands/dispatcher.h"
#include "commands/pickers.h"

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace marlune::platform {

enum class DialogKind { Open, Save };

struct DialogRequest {
  DialogKind kind = DialogKind::Open;
  bool multiple = false;
  bool directory = false;
  std::vector<FileType> filters;
  std::string default_path;  // empty: none
};

// A file type as the dialog lists it: its name and a pattern per extension ("*.txt").
struct DialogFilter {
  std::string name;
  std::vector<std::string> patterns;
  bool operator==(const DialogFilter&) const = default;
};

struct DialogOptions {
  DialogKind kind = DialogKind::Open;
  bool multiple = false;
  bool directory = false;
  std::string folder;  // where the dialog opens; empty: the system's own choice
  std::string name;    // the proposed file name; empty: none
  std::vector<DialogFilter> filters;
  std::string default_extension;  // without the dot; empty: none
  bool operator==(const DialogOptions&) const = default;
};

// The options of a request. The default path names an existing folder (asked of
// `is_folder`): the dialog opens there with no name; otherwise it opens in the path's
// parent with the last component as the proposed name. No file type at all lists
// "All Files" "*.*"; the first extension of the first type is the default extension.
DialogOptions dialog_options(const DialogRequest& request, const std::function<bool(const std::string&)>& is_folder);

// The path a save dialog answers for `chosen`: the default extension appended when
// the file name has no extension of its own.
std::string with_default_extension(const DialogOptions& options, const std::string& chosen);

// A dialog pattern as GTK matches it: "*.*" is every file (a name need not have a
// dot here) and letters match either case, as they do in the system dialog
// elsewhere, so that *photo.JPG* shows under "*.jpg".
std::string gtk_pattern(const std::string& pattern);

// The options as the test seam records them and the dialog's helper process takes
// them; options_from_json reads them back (nullopt for anything else).
Json options_json(const DialogOptions& options);
std::optional<DialogOptions> options_from_json(const Json& json);

// Whether a dialog holds the input of the program's windows until it answers.
enum class Modality { Modeless, Modal };

// Shows the system dialog in this process, on the main thread, over `parent` (may be
// null), and calls `done` once with the chosen files (none when cancelled).
void show_file_chooser(GtkWindow* parent, Modality modality, DialogOptions options,
                       std::function<void(std::vector<std::string>)> done);

// The request of "plugin:dialog|open" or "|save" from the page's arguments
// {defaultPath, filters: [{name, extensions}], multiple, directory}; or the error text.
std::variant<DialogRequest, std::string> request_from_args(DialogKind kind, const Json& args);

// The framework's dialog command, on the main thread: shows the dialog over `parent`
// and answers when the user has chosen: a path or null; an open dialog for several
// files a list of paths or null.
void run_file_dialog(GtkWindow* parent, DialogKind kind, const Json& args, Reply reply);

// Bodies for pick_open_files, pick_save_destination and pick_image_data_url. Each
// shows its dialog from the main loop and answers when the user has chosen, holding no
// worker meanwhile; the chosen picture is read on a worker through `run_task`.
void add_picker_bodies(CommandBodies& bodies, TaskRunner run_task);

// Ends every picker that still waits for its dialog ("channel closed"); for the end
// of the event loop, after which no dialog can answer.
void close_file_dialogs();

#ifdef MARLUNE_TESTING
// Test builds: "plugin:test|answer_dialogs" {answers: [answer, ...]} queues answers
// that the next dialogs take, in order, instead of showing a window. An answer is
// null (the user cancels), a path, or a list of paths (several files picked). A
// relative path is a name typed into the dialog's folder; a save dialog's answer gets
// the default extension as a typed name would. "plugin:test|shown_dialogs" answers
// the options (options_json) of every dialog so far, oldest first, and forgets them.
CommandResult run_dialog_test_command(std::string_view command, const Json& args);
#endif

}  // namespace marlune::platform
