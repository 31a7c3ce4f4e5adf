// Folder watching: `set_sync_folders` replaces the watched paths, and every change an
// inotify watcher sees below them goes to all pages as "wyr://fs-change".
#pragma once

#include "commands/command.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace marlune {

inline constexpr const char* kFsChangeEvent = "wyr://fs-change";

// Sends an event to every page; from any thread. The application handle's emit.
using EmitFn = std::function<void(std::string_view event, const Json& payload)>;

// One report of a watcher's notifier: a change of one path, or a failure.
struct FsChange {
  std::string kind;  // "Create(Any)", "Remove(Any)", "Modify(Any)", "Modify(Name(From))", "Modify(Name(To))"
  std::string path;
};
struct FsFailure {
  std::string error;
};
using FsReport = std::variant<FsChange, FsFailure>;

// Turns one report into the `FsChangeEvent` {kind, paths} and sends it; failures are dropped.
void handle_fs_event(const EmitFn& app, const FsReport& report);

// One inotify instance watching one path: a folder with its whole subtree (new
// subfolders join as they appear), or a single file through its folder. Reports are
// handled on a thread of its own; destroying the watcher stops and joins that thread.
class FsWatcher {
 public:
  struct Impl;
  using Handler = std::function<void(const FsReport&)>;

  static std::variant<std::unique_ptr<FsWatcher>, std::string> create(Handler handler);
  ~FsWatcher();
  FsWatcher(const FsWatcher&) = delete;
  FsWatcher& operator=(const FsWatcher&) = delete;

  // Starts the watch and its thread; once only. Gives back an error text on failure.
  std::optional<std::string> watch(const std::string& path);

 private:
  explicit FsWatcher(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The managed state: the active watchers behind one lock.
class Watchers {
 public:
  Watchers() = default;
  Watchers(const Watchers&) = delete;
  Watchers& operator=(const Watchers&) = delete;

 private:
  friend CommandResult set_sync_folders(const EmitFn& app, Watchers& watchers, const std::vector<std::string>& paths);
  std::mutex mutex_;
  bool poisoned_ = false;  // a holder of the lock failed; the list is no longer trusted
  std::vector<std::unique_ptr<FsWatcher>> list_;
};

// Ends every current watcher, then watches `paths` in order; paths that cannot be
// looked up are skipped. Answers null, or the first watcher's error text.
CommandResult set_sync_folders(const EmitFn& app, Watchers& watchers, const std::vector<std::string>& paths);

}  // namespace marlune
