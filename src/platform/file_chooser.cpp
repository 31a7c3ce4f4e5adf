/*
 * Runs one native GTK file dialog without blocking: the call returns once the dialog is up, and
 * the answer arrives later through the "response" signal. The request travels in a heap record
 * passed as the signal's data, which the handler takes over and frees. From there the chosen paths
 * go to the callback, or a save whose added extension lands on an existing file goes to a second
 * question first. Declining that question starts the cycle again with the same options and
 * callback, so the callback moves along the chain rather than being called at each step.
 */
#include "platform/file_chooser.h"

#include "platform/glib_ptr.h"

#include <filesystem>
#include <memory>
#include <utility>

namespace marlune::platform {

namespace fs = std::filesystem;

namespace {

using Paths = std::vector<std::string>;
using Done = std::function<void(Paths)>;  // empty: cancelled

// The error_code overload keeps a failed lookup from throwing through GTK's C signal code; a path
// that cannot be checked counts as absent.
bool exists(const std::string& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

// The texts are looked up in GTK's own translation domain, so they must match its message ids
// exactly or they stay English. `directory` is tested before `kind`, in the same order as the
// action in show_file_chooser.
const char* default_title(const DialogOptions& options) {
  if (options.directory) return g_dgettext("gtk30", "Select Folder");
  return options.kind == DialogKind::Save ? g_dgettext("gtk30", "Save File") : g_dgettext("gtk30", "Open File");
}

struct Confirm {
  GtkWindow* parent;
  Modality modality;
  DialogOptions options;
  std::string path;
  Done done;
};

// Our default extension is added after the dialog has checked the typed name, so a
// file that the added extension lands on is confirmed here; declining goes back to
// the dialog with that name.
void confirm_replace(GtkWindow* parent, Modality modality, DialogOptions options, std::string path, Done done) {
  const fs::path file(path);
  // Only the last part of the folder is shown: "/home/a/notes.txt" gives "notes.txt" and "a", and
  // a file directly under "/" gives an empty folder name.
  const std::string name = file.filename().string(), folder = file.parent_path().filename().string();
  GCharPtr primary(g_strdup_printf(g_dgettext("gtk30", "A file named “%s” already exists.  Do you want to replace it?"),
                                   name.c_str()));
  // The text goes in through "%s" because a file name may hold a percent sign, which would
  // otherwise be read as a format.
  GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION,
                                          GTK_BUTTONS_NONE, "%s", primary.get());
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(box), g_dgettext("gtk30", "The file already exists in “%s”.  Replacing it will overwrite its contents."),
      folder.c_str());
  gtk_dialog_add_button(GTK_DIALOG(box), g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(box), g_dgettext("gtk30", "_Replace"), GTK_RESPONSE_ACCEPT);
  // Enter on the untouched box keeps the existing file.
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
  gtk_window_set_modal(GTK_WINDOW(box), modality == Modality::Modal);
  gtk_window_set_role(GTK_WINDOW(box), "dialog");
  auto* confirm = new Confirm{parent, modality, std::move(options), std::move(path), std::move(done)};
  g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
                     std::unique_ptr<Confirm> confirm(static_cast<Confirm*>(data));
                     gtk_widget_destroy(GTK_WIDGET(dialog));
                     if (response == GTK_RESPONSE_ACCEPT) {
                       confirm->done({confirm->path});
                       return;
                     }
                     // Any response but Replace lands here, closing the box included. For
                     // "/home/a/notes.txt" the dialog reopens in "/home/a" with "notes.txt" filled
                     // in.
                     const fs::path file(confirm->path);
                     confirm->options.folder = file.parent_path().string();
                     confirm->options.name = file.filename().string();
                     show_file_chooser(confirm->parent, confirm->modality, std::move(confirm->options),
                                       std::move(confirm->done));
                   }),
                   confirm);
  gtk_widget_show(box);
}

struct Shown {
  GtkWindow* parent;
  Modality modality;
  DialogOptions options;
  Done done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<Shown> shown(static_cast<Shown*>(data));
  // The dialog was made for this one answer (see show_file_chooser): it goes with it.
  auto owned = GPtr<GtkNativeDialog>::adopt(dialog);
  Paths paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    // Each string is copied and then freed by its GCharPtr, so g_slist_free below has only the
    // list nodes left to release.
    for (GSList* item = files; item; item = item->next) paths.emplace_back(GCharPtr(static_cast<char*>(item->data)).get());
    g_slist_free(files);
  }
  // A cancelled dialog has no paths and skips this. An unchanged path was already confirmed by the
  // dialog itself; if "notes" became "notes.txt", only "notes" was checked.
  if (shown->options.kind == DialogKind::Save && paths.size() == 1) {
    std::string path = with_default_extension(shown->options, paths.front());
    if (path != paths.front() && exists(path)) {
      confirm_replace(shown->parent, shown->modality, std::move(shown->options), std::move(path),
                      std::move(shown->done));
      return;
    }
    paths.front() = std::move(path);
  }
  shown->done(std::move(paths));
}

}  // namespace

void show_file_chooser(GtkWindow* parent, Modality modality, DialogOptions options, Done done) {
  const GtkFileChooserAction action = options.directory                  ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                      : options.kind == DialogKind::Save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                                                         : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* native = gtk_file_chooser_native_new(default_title(options), parent, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), modality == Modality::Modal);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, options.kind == DialogKind::Open && options.multiple);
  if (options.kind == DialogKind::Save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (!options.directory) {
    for (const DialogFilter& type : options.filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, type.name.c_str());
      for (const std::string& pattern : type.patterns) gtk_file_filter_add_pattern(filter, gtk_pattern(pattern).c_str());
      gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    }
  }
  // A relative folder is ignored, leaving the starting folder to GTK.
  if (!options.folder.empty() && g_path_is_absolute(options.folder.c_str()))
    gtk_file_chooser_set_current_folder(chooser, options.folder.c_str());
  if (!options.name.empty()) {
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
      gtk_file_chooser_set_current_name(chooser, options.name.c_str());
    } else {
      // An open dialog has no name box to fill: it selects the file when it is there.
      const std::string path = options.folder.empty() ? options.name : options.folder + "/" + options.name;
      // Folder "/home/a" with name "b.txt" selects "/home/a/b.txt"; with no folder, the name must
      // itself be an absolute path.
      if (g_path_is_absolute(path.c_str()) && exists(path)) gtk_file_chooser_set_filename(chooser, path.c_str());
    }
  }
  // This moves `options` and `done` away, so everything that reads them has to come before it.
  auto* shown = new Shown{parent, modality, std::move(options), std::move(done)};
  g_signal_connect(native, "response", G_CALLBACK(on_response), shown);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

}  // namespace marlune::platform
