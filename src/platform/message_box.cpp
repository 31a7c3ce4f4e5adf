#include "platform/message_box.h"

#include "platform/compat.h"

namespace marlune::platform {

GtkWidget* message_box_new(GtkWindow* parent, const std::string& title, const std::string& message, Buttons buttons) {
  const bool ok_cancel = buttons == Buttons::OkCancel;
  GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                          ok_cancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s", message.c_str());
  const char* parent_title = parent ? gtk_window_get_title(parent) : nullptr;
  gtk_window_set_title(GTK_WINDOW(box), !title.empty() ? title.c_str() : parent_title ? parent_title : "");
  gtk_window_set_modal(GTK_WINDOW(box), TRUE);
  gtk_window_set_role(GTK_WINDOW(box), "dialog");
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  return box;
}

void show_message_box(GtkWidget* box) {
  gtk_widget_show(box);
  // Enter means OK, as in a browser's own confirm; Escape is Cancel. Focus is given
  // once the box is shown, since showing picks a focus widget of its own.
  if (GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_OK)) gtk_widget_grab_focus(ok);
  compat::present(GTK_WINDOW(box));
}

}  // namespace marlune::platform
