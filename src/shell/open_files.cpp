/*
 * Keeps one flat list of window, tab and real path; one command claims a single file, the other
 * replaces all that a window holds. Both commands send paths through real_path_of before they are
 * stored or compared, so different spellings of one file can match. The comparison itself is plain
 * string equality.
 */
#include "shell/open_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace marlune::shell {

namespace fs = std::filesystem;

std::string real_path_of(std::string_view path) {
  std::error_code error;
  fs::path absolute = fs::absolute(fs::path(std::string(path)), error);
  if (error) absolute = fs::path(std::string(path));
  fs::path real = fs::weakly_canonical(absolute, error);
  // When links cannot be resolved, only the text is tidied: /a/b/../c.txt becomes /a/c.txt even if
  // b is a link.
  if (error) return absolute.lexically_normal().string();
  return real.string();
}

void OpenFiles::set(std::string_view window, std::vector<Entry> entries) {
  // Dropping the old entries first makes this a replacement, so an empty list leaves the window
  // holding nothing.
  forget(window);
  for (auto& entry : entries) held_.push_back({std::string(window), std::move(entry)});
}

// Another tab of the same window counts as a holder too: with t1 holding the file, a claim for t2
// answers t1 and stores nothing.
std::optional<OpenTab> OpenFiles::claim(std::string_view window, std::string_view tab, const std::string& real_path) {
  auto found = holder(real_path);
  if (!found) {
    held_.push_back({std::string(window), {std::string(tab), real_path}});
    return std::nullopt;
  }
  // The same claim again (a page asking twice) is still its own.
  if (found->window == window && found->tab == tab) return std::nullopt;
  return found;
}

std::optional<OpenTab> OpenFiles::holder(const std::string& real_path) const {
  for (const auto& held : held_)
    if (held.entry.real_path == real_path) return OpenTab{held.window, held.entry.tab};
  return std::nullopt;
}

void OpenFiles::forget(std::string_view window) {
  std::erase_if(held_, [&](const Held& held) { return held.window == window; });
}

CommandResult claim_open_file(AppHandle& app, OpenFiles& files, std::string_view caller, const std::string& tab,
                              const std::string& path) {
  if (path.empty()) return CommandResult::fail("the path is empty");
  auto found = files.claim(caller, tab, real_path_of(path));
  if (!found) return CommandResult::ok();
  app.show(found->window);
  app.unminimise(found->window);
  app.focus(found->window);
  Json where = {{"window", found->window}, {"tab", found->tab}};
  app.emit(kShowTabEvent, where);
  return CommandResult::ok(std::move(where));
}

CommandResult set_open_files(OpenFiles& files, std::string_view caller, const std::vector<std::string>& tabs,
                             const std::vector<std::string>& paths) {
  if (tabs.size() != paths.size()) return CommandResult::fail("tabs and paths differ in number");
  std::vector<OpenFiles::Entry> entries;
  entries.reserve(tabs.size());
  // A tab with an empty path gets no entry, so tabs without a file never match one another.
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (!paths[i].empty()) entries.push_back({tabs[i], real_path_of(paths[i])});
  files.set(caller, std::move(entries));
  return CommandResult::ok();
}

}  // namespace marlune::shell
