// The native host's one entry for the commands the pages call by name: matches the
// name, takes the named arguments out of the request and runs the body at once, as a
// task on the worker pool, or, for those that wait on the backend or the secret store,
// through the network runner. The file commands run in order per path: reads and
// writes always as tasks, so that no save's flush to disk holds the main thread, and
// the checks and removals at once unless work for their path is still queued.
#pragma once

#include "commands/command.h"
#include "commands/path_queue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace marlune {

using Bytes = std::vector<std::uint8_t>;

struct CommandRequest {
  std::string name;
  std::variant<Json, Bytes> payload = Json::object();
  std::string window_label;  // the calling window; the app handle is taken from it
};

// Delivers the one answer of a request; callable from any thread.
using Reply = std::function<void(CommandResult)>;

struct Caller {
  std::string window_label;
};

// The bodies that need the running application or a later subsystem; each one left
// empty answers that the command is not available.
struct CommandBodies {
  std::function<CommandResult(const Caller&)> ready;
  std::function<CommandResult(const Caller&, const std::string& slug)> open_app_window;
  std::function<CommandResult(const Caller&, const std::vector<std::string>& paths)> set_sync_folders;
  // Which file the tabs of each window show (see shell/open_files.h).
  std::function<CommandResult(const Caller&, const std::string& path, const std::string& tab)> claim_open_file;
  std::function<CommandResult(const Caller&, const std::vector<std::string>& tabs, const std::vector<std::string>& paths)>
      set_open_files;
  // Whether the caller's page holds edits not yet written: the exit waits longer for it.
  std::function<CommandResult(const Caller&, bool pending)> saves_pending;
  std::function<CommandResult(const std::string& jwt)> validate_jwt;
  std::function<CommandResult(const std::string& jwt, const std::string& user_id, const std::string& path)>
      cloud_upload_file;
  std::function<CommandResult(const Caller&)> start_link_callback;
  // The pickers wait for a person: each starts its dialog and answers through `reply`
  // once the user has chosen, holding no worker meanwhile.
  std::function<void(const Caller&, Reply reply)> pick_image_data_url;
  std::function<void(const Caller&, const std::string& suggested, Reply reply)> pick_save_destination;
  std::function<void(const Caller&, Reply reply)> pick_open_files;
  // The account token in the system's secret store.
  std::function<CommandResult(const std::string& jwt)> store_account_token;
  std::function<CommandResult()> load_account_token;
  std::function<CommandResult()> clear_account_token;
};

class Dispatcher {
 public:
  // `run_network`, when given, runs the commands that wait on the backend instead of `run_task`.
  Dispatcher(CommandBodies bodies, TaskRunner run_task, TaskRunner run_network = {});

  // True: the request is answered through `reply`, now or later, exactly once.
  // False: the name is not one of ours; `reply` was not called and the bridge answers.
  bool dispatch(CommandRequest request, Reply reply) const;

  static bool is_command(std::string_view name);

 private:
  CommandBodies bodies_;
  TaskRunner run_task_;
  TaskRunner run_network_;
  std::unique_ptr<PathQueue> paths_;  // on run_task_
};

// The error text of a call that failed with something other than an exception.
inline constexpr const char* kUnknownFailure = "the command failed with an unknown error";

// The text the bridge answers for a name outside the table.
std::string command_not_found(std::string_view name);

}  // namespace marlune
