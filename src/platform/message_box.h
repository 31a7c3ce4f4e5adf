// The program's own message box: modal on its window, titled like it, with OK or
// OK/Cancel, Enter for OK and Escape for Cancel.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace marlune::platform {

enum class Buttons { Ok, OkCancel };

// A box for `parent` (may be null); an empty `title` takes the parent's own title.
// The caller connects "response" and then calls show_message_box.
GtkWidget* message_box_new(GtkWindow* parent, const std::string& title, const std::string& message, Buttons buttons);

// Shows the box with OK focused, in front of its window.
void show_message_box(GtkWidget* box);

}  // namespace marlune::platform
