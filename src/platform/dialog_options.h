// What a file dialog is asked for (a request, from the page's arguments) and what the
// user sees (its options): display-free, so that it is tested without a display and
// crosses to the dialog's helper process as JSON.
#pragma once

#include "commands/command.h"
#include "commands/pickers.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace marlune::platform {

enum class DialogKind { Open, Save };

struct DialogRequest {
  DialogKind kind = DialogKind::Open;
  bool multiple = false;
  bool directory = false;
  std::vector<FileType> filters;
  std::string default_path;  // empty: none
};

// A file type as the dialog lists it: its name and a pattern per extension ("*.txt").
struct DialogFilter {
  std::string name;
  std::vector<std::string> patterns;
  bool operator==(const DialogFilter&) const = default;
};

struct DialogOptions {
  DialogKind kind = DialogKind::Open;
  bool multiple = false;
  bool directory = false;
  std::string folder;  // where the dialog opens; empty: the system's own choice
  std::string name;    // the proposed file name; empty: none
  std::vector<DialogFilter> filters;
  std::string default_extension;  // without the dot; empty: none
  bool operator==(const DialogOptions&) const = default;
};

// The options of a request. The default path names an existing folder (asked of
// `is_folder`): the dialog opens there with no name; otherwise it opens in the path's
// parent with the last component as the proposed name. No file type at all lists
// "All Files" "*.*"; the first extension of the first type is the default extension.
DialogOptions dialog_options(const DialogRequest& request, const std::function<bool(const std::string&)>& is_folder);

// The path a save dialog answers for `chosen`: the default extension appended when
// the file name has no extension of its own.
std::string with_default_extension(const DialogOptions& options, const std::string& chosen);

// A dialog pattern as GTK matches it: "*.*" is every file (a name need not have a
// dot here) and letters match either case, as they do in the system dialog
// elsewhere, so that *photo.JPG* shows under "*.jpg".
std::string gtk_pattern(const std::string& pattern);

// The options as the test seam records them and the dialog's helper process takes
// them; options_from_json reads them back (nullopt for anything else).
Json options_json(const DialogOptions& options);
std::optional<DialogOptions> options_from_json(const Json& json);

// The request of "plugin:dialog|open" or "|save" from the page's arguments
// {defaultPath, filters: [{name, extensions}], multiple, directory}; or the error text.
std::variant<DialogRequest, std::string> request_from_args(DialogKind kind, const Json& args);

}  // namespace marlune::platform
