/*
 * Holds the list of framework commands that pages may call and works out which entries admit a
 * given call. The constructor turns the static list into keys such as "plugin:dialog|open", each
 * with entries that name an origin and label patterns. check() goes through the denied entries
 * first, then gathers the allowed ones that match. For both it relies on entry_matches(), which
 * settles the origin before it compares labels through glob().
 */
#include "context/permission_grant.h"

#include <array>
#include <utility>

namespace marlune {

namespace {

struct ServiceCommands {
  std::string_view service;
  std::vector<std::string_view> commands;
};

// In key order within each service.
const std::array<ServiceCommands, 16>& granted_commands() {
  // Built on the first call and kept until exit. The array size is fixed at 16: a row too many
  // does not compile, while a row too few leaves a service with no commands, which adds no key.
  static const std::array<ServiceCommands, 16> kGranted = {{
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
        "toolkit_version", "version"}},
      {"dialog", {"message", "open", "save"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"fs",
       {"exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
        "read_text_file_lines_next", "scope-app-index", "scope-app-recursive"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
        "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
        "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
        "text"}},
      {"os", {"arch", "exe_extension", "family", "locale", "os_type", "platform", "version"}},
      {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
      {"process", {"exit", "restart"}},
      {"resources", {"close"}},
      {"shell", {"open"}},
      {"store",
       {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load", "reload", "reset", "save",
        "set", "values"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
        "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"updater", {"check", "download", "download_and_install", "install"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window",
       {"activity_name", "available_monitors", "close", "current_monitor", "cursor_position", "get_all_windows",
        "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
        "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
        "is_minimizable", "is_minimized", "is_resizable", "is_visible", "maximize", "minimize",
        "monitor_from_point", "outer_position", "outer_size", "primary_monitor", "scale_factor",
        "scene_identifier", "set_focus", "set_fullscreen", "show", "start_dragging", "start_resize_dragging",
        "theme", "title", "toggle_maximize", "unmaximize"}},
  }};
  return kGranted;
}

bool glob(std::string_view pattern, std::string_view text) {
  // Iterative match with backtracking to the last star.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The star first stands for no characters; mark remembers where in the text it began, for a
      // later retry.
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      // After a mismatch the last star takes one more character and the rest of the pattern starts
      // again. With "a*c" on "abcc", the star grows to "b", then "c" matches too early with text
      // left over, so it grows to "bc" and the final "c" ends both.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Text used up with pattern left over is no match: "main?" on "main" stops at 4 of 5.
  return p == pattern.size();
}

// The origin must fit first; after that a match in either label list is enough. An entry with both
// lists empty matches no call, whether it stands under allowed or denied.
bool entry_matches(const GrantEntry& entry, std::string_view window, std::string_view webview,
                   const CallOrigin& origin) {
  if (entry.context == GrantContext::Local) {
    if (!origin.local) return false;
  } else if (origin.local || !entry.remote_url || !entry.remote_url->matches(origin.url)) {
    // A remote entry without a URL pattern admits nothing, and a local call never matches a remote
    // entry.
    return false;
  }
  for (const auto& pattern : entry.webviews)
    if (pattern.matches(webview)) return true;
  for (const auto& pattern : entry.windows)
    if (pattern.matches(window)) return true;
  return false;
}

// The context stays at its default, Local, and webviews stays empty, so the match rests on the
// window label alone.
GrantEntry local_in_every_window() {
  GrantEntry entry;
  entry.windows.emplace_back("*");
  return entry;
}

}  // namespace

bool GlobPattern::matches(std::string_view text) const { return glob(pattern_, text); }

PermissionGrant::PermissionGrant() {
  for (const auto& [service, commands] : granted_commands()) {
    for (auto command : commands) {
      std::string key = "plugin:" + std::string(service) + "|" + std::string(command);
      std::vector<GrantEntry> entries{local_in_every_window()};
      // These two keys get two identical entries, so check() returns two pointers for them. Test
      // its result for emptiness rather than for a count of one. The comparison has to come before
      // key is moved into the map.
      if (key == "plugin:window|is_fullscreen" || key == "plugin:window|is_maximized")
        entries.push_back(local_in_every_window());
      // emplace keeps the first entry list if a command is listed twice within a service.
      allowed.emplace(std::move(key), std::move(entries));
    }
  }
  global_scopes.emplace("fs", GrantScope{});
}

std::vector<const GrantEntry*> PermissionGrant::check(std::string_view key, std::string_view window,
                                                      std::string_view webview, const CallOrigin& origin) const {
  // One matching denied entry refuses the call whatever allowed holds. The constructor puts
  // nothing in denied, so this takes effect only for entries added afterwards.
  if (auto it = denied.find(key); it != denied.end())
    for (const auto& entry : it->second)
      if (entry_matches(entry, window, webview, origin)) return {};
  // The pointers lead into this grant's own map, so they must not be used after the grant is
  // destroyed or the key's entry list is changed.
  std::vector<const GrantEntry*> admitted;
  auto it = allowed.find(key);
  if (it == allowed.end()) return admitted;
  for (const auto& entry : it->second)
    if (entry_matches(entry, window, webview, origin)) admitted.push_back(&entry);
  return admitted;
}

std::string not_allowed_by_grant(std::string_view key) {
  return "Command " + std::string(key) + " not allowed by ACL";
}

}  // namespace marlune
