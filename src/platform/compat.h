// Every WebKitGTK / GTK version difference the platform layer meets, in one place.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace marlune::platform::compat {

// Runs a script in the view's page, fire and forget (evaluate_javascript since 2.40;
// run_javascript before it).
inline void run_script(WebKitWebView* view, const char* script) {
#if WEBKIT_CHECK_VERSION(2, 40, 0)
  webkit_web_view_evaluate_javascript(view, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
#else
  webkit_web_view_run_javascript(view, script, nullptr, nullptr, nullptr);
#endif
}

// A focus request that the window manager honours: present with the X server's time
// rather than GDK_CURRENT_TIME, which focus-stealing prevention may ignore.
void present(GtkWindow* window);

// The request's method and body exist since 2.40; older engines cannot carry the bridge.
static_assert(WEBKIT_CHECK_VERSION(2, 40, 0), "the command bridge needs WebKitGTK 2.40 or later");

}  // namespace marlune::platform::compat
