// A page's own alert, confirm and prompt (a frame's, or any the page scripts did not
// replace), shown as the program's message box rather than the engine's, which is
// titled with the page's address.
#pragma once

#include <webkit2/webkit2.h>

namespace marlune::platform {

// Answers the view's "script-dialog" signal with our own box on the view's window.
void handle_script_dialogs(WebKitWebView* view);

}  // namespace marlune::platform
