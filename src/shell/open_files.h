// Which file each window's tabs show, by the file's real path. Each window has its own
// page, and two pages holding one file would each save their own copy over the other's;
// so a file that a tab of any window shows is brought forward there instead of being
// opened again. The pages say what their tabs show; a page that goes loses its entries.
#pragma once

#include "shell/app_handle.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marlune::shell {

// The path as the file system knows it: absolute, with ".", ".." and symbolic links
// resolved as far as the path exists, the rest taken as written.
std::string real_path_of(std::string_view path);

struct OpenTab {
  std::string window;
  std::string tab;
  bool operator==(const OpenTab&) const = default;
};

// Main thread only, as the commands and the window events that use it are.
class OpenFiles {
 public:
  struct Entry {
    std::string tab;
    std::string real_path;
  };

  // What the window's tabs show now, in place of what it said before.
  void set(std::string_view window, std::vector<Entry> entries);

  // The tab showing `real_path`, if any; otherwise the file is taken for `window`'s
  // tab `tab` at once, so a second open elsewhere finds it while the first is still
  // being read, and nothing is answered.
  std::optional<OpenTab> claim(std::string_view window, std::string_view tab, const std::string& real_path);

  std::optional<OpenTab> holder(const std::string& real_path) const;

  // The window's page has gone (a reload, the end of its web process, its window destroyed).
  void forget(std::string_view window);

 private:
  struct Held {
    std::string window;
    Entry entry;
  };
  std::vector<Held> held_;
};

// The event that asks the page of `window` to make `tab` its active tab; every page
// receives it, the one of that window acts.
inline constexpr std::string_view kShowTabEvent = "wyr://show-tab";

// Command `claim_open_file`: answers null when `path` is now `caller`'s tab `tab`, or
// the holder {window, tab}, whose window is shown and focused and whose page is asked
// to show the tab.
CommandResult claim_open_file(AppHandle& app, OpenFiles& files, std::string_view caller, const std::string& tab,
                              const std::string& path);

// Command `set_open_files`: the caller's tabs and the paths they show, pairwise.
CommandResult set_open_files(OpenFiles& files, std::string_view caller, const std::vector<std::string>& tabs,
                             const std::vector<std::string>& paths);

}  // namespace marlune::shell
