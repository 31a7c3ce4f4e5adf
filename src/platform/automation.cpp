#include "platform/automation.h"

#include "platform/app.h"
#include "platform/glib_ptr.h"

namespace marlune::platform {

#ifdef MARLUNE_TESTING

namespace {

void on_view_close(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

// A browsing context the driver asks for: a plain hidden window outside the window
// table, so it changes neither the close policy nor what the tests see mapped.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer context) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "is-controlled-by-automation", TRUE, nullptr));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), window);
  return view;
}

void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer) {
  auto info = GPtr<WebKitApplicationInfo>::adopt(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), "marlune");
  webkit_application_info_set_version(info.get(), 0, 5, 0);
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), context);
}

}  // namespace

void enable_automation(App&, WebKitWebContext* context) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
}

#else

void enable_automation(App&, WebKitWebContext*) {}

#endif

}  // namespace marlune::platform
