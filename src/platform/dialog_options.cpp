/*
 * Turns a page's JSON arguments into the options of a file dialog and carries those options
 * through JSON and back. request_from_args checks the arguments and gives either a request or an
 * error text; dialog_options then works out the folder, proposed name, patterns and default
 * extension from that request. options_json and options_from_json are a pair whose keys must stay
 * in step. with_default_extension completes a chosen save path from the same options. No state is
 * kept between calls.
 */
#include "platform/dialog_options.h"

#include "commands/text.h"

#include <filesystem>
#include <utility>

namespace marlune::platform {

namespace fs = std::filesystem;

DialogOptions dialog_options(const DialogRequest& request, const std::function<bool(const std::string&)>& is_folder) {
  DialogOptions options;
  options.kind = request.kind;
  options.multiple = request.multiple;
  options.directory = request.directory;
  if (!request.default_path.empty()) {
    // Normalising is purely textual, so "/a/x/../b" becomes "/a/b" without a look at the disk. It
    // keeps a trailing slash, which the folder branch strips, stopping at one character so that
    // "/" survives.
    const fs::path path = fs::path(request.default_path).lexically_normal();
    if (is_folder(path.string())) {
      std::string folder = path.string();
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      options.folder = folder;
    } else {
      // "/home/a/new.txt" gives the name "new.txt" and the folder "/home/a". A bare "new.txt"
      // leaves the folder empty, and a missing "/home/a/b/" gives an empty name with "/home/a/b"
      // as the folder.
      options.name = path.filename().string();
      options.folder = path.parent_path().string();
    }
  }
  for (const FileType& type : request.filters) {
    DialogFilter filter{type.name, {}};
    for (const std::string& ext : type.extensions) filter.patterns.push_back(ext == "*" ? "*.*" : "*." + ext);
    options.filters.push_back(std::move(filter));
  }
  if (options.filters.empty()) options.filters.push_back({"All Files", {"*.*"}});
  // A leading "*" is a wildcard, not an extension: taken as the default it would be appended
  // literally, as in "report.*".
  if (!request.filters.empty() && !request.filters.front().extensions.empty() &&
      request.filters.front().extensions.front() != "*")
    options.default_extension = request.filters.front().extensions.front();
  return options;
}

std::string with_default_extension(const DialogOptions& options, const std::string& chosen) {
  if (options.kind != DialogKind::Save || options.default_extension.empty() || chosen.empty()) return chosen;
  // With the default "txt", "report" becomes "report.txt" while "report.md" stays. A leading dot
  // does not start an extension, so ".notes" becomes ".notes.txt"; a trailing dot counts as one,
  // so "report." stays.
  if (fs::path(chosen).filename().has_extension()) return chosen;
  return chosen + "." + options.default_extension;
}

std::string gtk_pattern(const std::string& pattern) {
  if (pattern == "*.*") return "*";
  std::string out;
  for (char c : pattern) {
    const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
    // Only ASCII letters become a pair: "*.mp3" turns into "*.[mM][pP]3". Wildcards, digits and
    // the bytes of multi-byte UTF-8 characters pass through unchanged.
    if (!lower && !upper) {
      out += c;
      continue;
    }
    const char other = lower ? char(c - 'a' + 'A') : char(c - 'A' + 'a');
    out += '[';
    out += lower ? c : other;
    out += lower ? other : c;
    out += ']';
  }
  return out;
}

// Folder and name come from file paths, which may hold bytes that are not UTF-8, so both are
// converted before they become JSON strings.
Json options_json(const DialogOptions& options) {
  Json filters = Json::array();
  for (const DialogFilter& filter : options.filters) filters.push_back({{"name", filter.name}, {"patterns", filter.patterns}});
  return Json{{"kind", options.kind == DialogKind::Save ? "save" : "open"},
              {"multiple", options.multiple},
              {"directory", options.directory},
              {"folder", to_valid_utf8(options.folder)},
              {"name", to_valid_utf8(options.name)},
              {"filters", std::move(filters)},
              {"default_extension", options.default_extension}};
}

// Each key that options_json writes is required with its exact type; one missing or mistyped value
// rejects the whole object, so no half-filled options come out.
std::optional<DialogOptions> options_from_json(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  // The pointer leads into `json` itself, without a copy, and null stands for both a missing key
  // and a value that is not a string.
  auto text = [&](const char* key) -> const std::string* {
    auto it = json.find(key);
    return it != json.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  auto flag = [&](const char* key) -> std::optional<bool> {
    auto it = json.find(key);
    return it != json.end() && it->is_boolean() ? std::optional<bool>(it->get<bool>()) : std::nullopt;
  };
  const std::string *kind = text("kind"), *folder = text("folder"), *name = text("name"),
                    *extension = text("default_extension");
  const auto multiple = flag("multiple"), directory = flag("directory");
  auto filters = json.find("filters");
  if (!kind || (*kind != "open" && *kind != "save") || !folder || !name || !extension || !multiple || !directory ||
      filters == json.end() || !filters->is_array())
    return std::nullopt;
  DialogOptions options;
  options.kind = *kind == "save" ? DialogKind::Save : DialogKind::Open;
  options.multiple = *multiple;
  options.directory = *directory;
  options.folder = *folder;
  options.name = *name;
  options.default_extension = *extension;
  for (const Json& filter : *filters) {
    // filters->end() only gives the conditional a value of the right type when the entry is not an
    // object. The check below tests is_object() first, so that iterator is never compared with one
    // of `filter`.
    auto name = filter.is_object() ? filter.find("name") : filters->end();
    auto patterns = filter.is_object() ? filter.find("patterns") : filters->end();
    if (!filter.is_object() || name == filter.end() || !name->is_string() || patterns == filter.end() ||
        !patterns->is_array())
      return std::nullopt;
    DialogFilter out{name->get<std::string>(), {}};
    for (const Json& pattern : *patterns) {
      if (!pattern.is_string()) return std::nullopt;
      out.patterns.push_back(pattern.get<std::string>());
    }
    options.filters.push_back(std::move(out));
  }
  return options;
}

namespace {

// For `multiple` given as 1 to an open dialog this reads: invalid args `multiple` for command
// `open`: invalid type: number, expected a boolean.
std::string arg_error(DialogKind kind, std::string_view key, const Json& value, std::string_view expected) {
  return "invalid args `" + std::string(key) + "` for command `" + (kind == DialogKind::Save ? "save" : "open") +
         "`: invalid type: " + value.type_name() + ", expected " + std::string(expected);
}

}  // namespace

std::variant<DialogRequest, std::string> request_from_args(DialogKind kind, const Json& args) {
  DialogRequest request;
  request.kind = kind;
  // Arguments that are not an object are no error: the request keeps its defaults, with no path,
  // no filters and both flags false.
  if (!args.is_object()) return request;
  // An explicit null counts as an absent key, so the page may send null for an option it leaves
  // unset.
  auto member = [&](const char* key) -> const Json* {
    auto it = args.find(key);
    return it == args.end() || it->is_null() ? nullptr : &*it;
  };
  if (const Json* path = member("defaultPath")) {
    if (!path->is_string()) return arg_error(kind, "defaultPath", *path, "a string");
    request.default_path = path->get<std::string>();
  }
  for (const char* key : {"multiple", "directory"}) {
    if (const Json* flag = member(key)) {
      if (!flag->is_boolean()) return arg_error(kind, key, *flag, "a boolean");
      (std::string_view(key) == "multiple" ? request.multiple : request.directory) = flag->get<bool>();
    }
  }
  if (const Json* filters = member("filters")) {
    if (!filters->is_array()) return arg_error(kind, "filters", *filters, "a sequence");
    for (const Json& filter : *filters) {
      if (!filter.is_object()) return arg_error(kind, "filters", filter, "struct DialogFilter");
      auto name = filter.find("name");
      auto extensions = filter.find("extensions");
      // A missing key is reported through an empty Json, so the message names the type null, just
      // as for an explicit null.
      if (name == filter.end() || !name->is_string())
        return arg_error(kind, "filters", name == filter.end() ? Json() : *name, "a string for `name`");
      if (extensions == filter.end() || !extensions->is_array())
        return arg_error(kind, "filters", extensions == filter.end() ? Json() : *extensions,
                         "a sequence for `extensions`");
      FileType type{name->get<std::string>(), {}};
      for (const Json& ext : *extensions) {
        if (!ext.is_string()) return arg_error(kind, "filters", ext, "a string in `extensions`");
        type.extensions.push_back(ext.get<std::string>());
      }
      request.filters.push_back(std::move(type));
    }
  }
  return request;
}

}  // namespace marlune::platform
