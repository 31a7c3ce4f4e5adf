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

// Runs a script in the view's page and calls `done(view, result, data)` once it has
// run or failed; `finish_script` takes the result.
inline void run_script_then(WebKitWebView* view, const char* script, GAsyncReadyCallback done, gpointer data) {
#if WEBKIT_CHECK_VERSION(2, 40, 0)
  webkit_web_view_evaluate_javascript(view, script, -1, nullptr, nullptr, nullptr, done, data);
#else
  webkit_web_view_run_javascript(view, script, nullptr, done, data);
#endif
}

inline void finish_script(WebKitWebView* view, GAsyncResult* result) {
  GError* error = nullptr;
#if WEBKIT_CHECK_VERSION(2, 40, 0)
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(view, result, &error)) g_object_unref(value);
#else
  if (WebKitJavascriptResult* value = webkit_web_view_run_javascript_finish(view, result, &error))
    webkit_javascript_result_unref(value);
#endif
  if (error) g_error_free(error);
}

// A focus request that the window manager honours: present with the X server's time
// rather than GDK_CURRENT_TIME, which focus-stealing prevention may ignore.
void present(GtkWindow* window);

// The request's method and body exist since 2.40; older engines cannot carry the bridge.
static_assert(WEBKIT_CHECK_VERSION(2, 40, 0), "the command bridge needs WebKitGTK 2.40 or later");

}  // namespace marlune::platform::compat
