/*
 * Raises a window: on X11, once it has a GdkWindow, with a time fetched from the X server,
 * otherwise with GTK's plain present.
 */
#include "platform/compat.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace marlune::platform::compat {

void present(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window && GDK_IS_X11_WINDOW(gdk_window)) {
    gtk_window_present_with_time(window, gdk_x11_get_server_time(gdk_window));
    return;
  }
#endif
  gtk_window_present(window);
}

}  // namespace marlune::platform::compat
