// The system's open and save dialogs (GtkFileChooserNative): the framework's
// "plugin:dialog|open" and "plugin:dialog|save" and the three picker commands. Each
// dialog is shown by a helper process (dialog_process.h); only when none can be
// started does it show in this process (file_chooser.h). What a dialog is asked for
// becomes its options in dialog_options.h; picks that wait for their dialog are kept
// by pending_picks.h; test builds answer dialogs through dialog_test_hooks.h.
#pragma once

#include "commands/command.h"
#include "commands/dispatcher.h"
#include "commands/pickers.h"
#include "platform/dialog_options.h"
#include "platform/dialog_test_hooks.h"
#include "platform/file_chooser.h"

#include <gtk/gtk.h>

namespace marlune::platform {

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

}  // namespace marlune::platform
