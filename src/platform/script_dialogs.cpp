#include "platform/script_dialogs.h"

#include "platform/glib_ptr.h"
#include "platform/message_box.h"

namespace marlune::platform {

namespace {

// The engine's dialog, held until the box is answered or goes with its window.
struct Pending {
  GPtr<WebKitScriptDialog> held;
  GtkWidget* entry = nullptr;  // a prompt's text field
  WebKitScriptDialog* dialog() const { return held.get(); }
  // Closing answers the page: a box that was never answered leaves confirm false and
  // prompt null.
  ~Pending() { webkit_script_dialog_close(dialog()); }
};

void on_response(GtkDialog* box, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  const bool ok = response == GTK_RESPONSE_OK;
  switch (webkit_script_dialog_get_dialog_type(pending->dialog())) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(pending->dialog(), ok);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      if (ok) webkit_script_dialog_prompt_set_text(pending->dialog(), gtk_entry_get_text(GTK_ENTRY(pending->entry)));
      break;
    default:
      break;
  }
  gtk_widget_destroy(GTK_WIDGET(box));
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  const char* message = webkit_script_dialog_get_message(dialog);
  GtkWidget* box = message_box_new(parent, {}, message ? message : "",
                                   type == WEBKIT_SCRIPT_DIALOG_ALERT ? Buttons::Ok : Buttons::OkCancel);
  auto* pending = new Pending{GPtr<WebKitScriptDialog>::ref(dialog)};
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    pending->entry = gtk_entry_new();
    const char* text = webkit_script_dialog_prompt_get_default_text(dialog);
    gtk_entry_set_text(GTK_ENTRY(pending->entry), text ? text : "");
    gtk_entry_set_activates_default(GTK_ENTRY(pending->entry), TRUE);
    gtk_box_pack_end(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box))), pending->entry, FALSE,
                     FALSE, 0);
    gtk_widget_show(pending->entry);
  }
  g_signal_connect_data(box, "response", G_CALLBACK(on_response), pending,
                        [](gpointer data, GClosure*) { delete static_cast<Pending*>(data); }, GConnectFlags(0));
  show_message_box(box);
  // The text is what a prompt is for: it has the focus, selected, as in a browser.
  if (pending->entry) gtk_widget_grab_focus(pending->entry);
  return TRUE;
}

}  // namespace

void handle_script_dialogs(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
}

}  // namespace marlune::platform
