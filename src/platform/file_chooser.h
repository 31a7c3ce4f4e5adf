// The system's own open and save dialog (GtkFileChooserNative), shown in this process.
#pragma once

#include "platform/dialog_options.h"

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace marlune::platform {

// Whether a dialog holds the input of the program's windows until it answers.
enum class Modality { Modeless, Modal };

// Shows the system dialog in this process, on the main thread, over `parent` (may be
// null), and calls `done` once with the chosen files (none when cancelled).
void show_file_chooser(GtkWindow* parent, Modality modality, DialogOptions options,
                       std::function<void(std::vector<std::string>)> done);

}  // namespace marlune::platform
