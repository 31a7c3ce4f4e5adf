/*
 * Routes a named request through one constant table, whose row decides both the body and where it
 * runs. Arguments are turned into typed values only while the body asks for them, and a bad one is
 * thrown as an error text that run_body makes into the reply. Work that leaves the calling thread
 * shares ownership of its request but points back at the dispatcher's own bodies, so the
 * dispatcher must outlive what it has posted.
 */
#include "commands/dispatcher.h"

#include "commands/files.h"
#include "commands/folders.h"
#include "commands/listing.h"

#include <array>
#include <atomic>
#include <memory>
#include <string_view>

namespace marlune {

namespace {

// Thrown by Args and not derived from std::exception, so it needs its own handler in
// failure_of_current_exception; without that its text would be lost to the unknown-error answer.
struct ArgumentError {
  std::string text;
};

// Takes the named arguments of one request, in the order the body asks for them.
class Args {
 public:
  // Keeps a reference to the request and a view of the table's key, copying neither, so an Args
  // must not outlive the request it reads.
  Args(const CommandRequest& request, std::string_view first_key)
      : request_(request), first_key_(first_key) {}

  std::string text(std::string_view key) const {
    const Json& value = member(key);
    if (!value.is_string()) throw mismatch(key, "invalid type: " + json_value_kind(value) + ", expected a string");
    return value.get<std::string>();
  }

  // The same, read in place: a document's contents are tens of megabytes.
  const std::string& text_in_place(std::string_view key) const {
    // The reference returned points into the request's payload and is good only while that request
    // lives; run_body's caller keeps it alive for the whole body.
    const Json& value = member(key);
    if (!value.is_string()) throw mismatch(key, "invalid type: " + json_value_kind(value) + ", expected a string");
    return value.get_ref<const std::string&>();
  }

  // Nothing is converted: {"pending": 1} sent to saves_pending answers "invalid args `pending` for
  // command `saves_pending`: invalid type: integer `1`, expected a boolean".
  bool flag(std::string_view key) const {
    const Json& value = member(key);
    if (!value.is_boolean()) throw mismatch(key, "invalid type: " + json_value_kind(value) + ", expected a boolean");
    return value.get<bool>();
  }

  std::vector<std::string> texts(std::string_view key) const {
    const Json& value = member(key);
    if (!value.is_array()) throw mismatch(key, "invalid type: " + json_value_kind(value) + ", expected a sequence");
    std::vector<std::string> out;
    // The first item that is not a string fails the whole list, and the error names the key, not
    // the position. An empty array is accepted and gives an empty vector.
    for (const Json& item : value) {
      if (!item.is_string()) throw mismatch(key, "invalid type: " + json_value_kind(item) + ", expected a string");
      out.push_back(item.get<std::string>());
    }
    return out;
  }

 private:
  // Builds the error without throwing it; the `throw` stays at the call site.
  ArgumentError mismatch(std::string_view key, const std::string& detail) const {
    return {"invalid args `" + std::string(key) + "` for command `" + request_.name + "`: " + detail};
  }

  // Finds the raw value of a key, leaving its type to the caller. The reference stays inside the
  // payload, which is what lets text_in_place avoid a copy.
  const Json& member(std::string_view key) const {
    if (std::holds_alternative<Bytes>(request_.payload)) {
      // A raw payload is reported once, for the command's first JSON key.
      throw mismatch(first_key_, "command " + request_.name + " expected a value for key " +
                                     std::string(first_key_) + " but the IPC call used a bytes payload");
    }
    // Arguments that are JSON but not an object, such as a list, end up as a missing key. A key
    // present with null is found here and fails later in the type check, as "invalid type: null".
    const Json& args = std::get<Json>(request_.payload);
    if (args.is_object()) {
      auto it = args.find(key);
      if (it != args.end()) return *it;
    }
    throw mismatch(key, "command " + request_.name + " missing required key " + std::string(key));
  }

  const CommandRequest& request_;
  std::string_view first_key_;
};

// Network: a task that waits on the backend, run by the network runner when there is one.
// PathTask: a task in order with the other file commands on the same path.
// PathInline: inline when nothing is queued for its path, else in order behind it.
enum class Runs { Inline, Task, Network, PathTask, PathInline };

using Body = CommandResult (*)(const CommandBodies&, const Args&, const Caller&);
// A body that answers later through the reply, without holding the thread it started on.
using DeferredBody = void (*)(const CommandBodies&, const Args&, const Caller&, const Reply&);

// One table row. Exactly one of `body` and `deferred` is set, and run_body tests `deferred` first,
// so a row with neither would call a null pointer.
struct Command {
  std::string_view name;
  Runs runs;
  std::string_view first_key;  // empty when the command takes no JSON argument
  Body body;
  DeferredBody deferred = nullptr;  // instead of `body`
};

CommandResult unavailable(std::string_view name) {
  return CommandResult::fail(std::string(name) + " is not available in this build");
}

// Calls an optional body, or answers that it is unavailable. The table's lambdas take their
// arguments before coming here, so a bad argument is reported even when the body is empty.
template <typename F, typename... A>
CommandResult call(const F& f, std::string_view name, A&&... args) {
  if (!f) return unavailable(name);
  return f(std::forward<A>(args)...);
}

// The reply stands before the pack so that the pack can be deduced, yet it is handed to the body
// last, as the pickers' signatures in CommandBodies expect.
template <typename F, typename... A>
void call_deferred(const F& f, std::string_view name, const Reply& reply, A&&... args) {
  if (!f) return reply(unavailable(name));
  f(std::forward<A>(args)..., reply);
}

// Inputs are taken in the order listed; the first that fails answers for the request.
constexpr std::array<Command, 23> kCommands = {{
    {"ready", Runs::Inline, "",
     [](const CommandBodies& b, const Args&, const Caller& c) { return call(b.ready, "ready", c); }},
    {"open_app_window", Runs::Inline, "slug",
     [](const CommandBodies& b, const Args& a, const Caller& c) {
       auto slug = a.text("slug");
       return call(b.open_app_window, "open_app_window", c, slug);
     }},
    {"read_text_file", Runs::PathTask, "path",
     [](const CommandBodies&, const Args& a, const Caller&) { return read_text_file(a.text("path")); }},
    {"write_text_file", Runs::PathTask, "path",
     [](const CommandBodies&, const Args& a, const Caller&) {
       // The path is taken first, so a request lacking both keys is answered for `path`. The
       // contents are only borrowed from the request, which outlives this call.
       auto path = a.text("path");
       return write_text_file(path, a.text_in_place("contents"));
     }},
    {"file_exists", Runs::PathInline, "path",
     [](const CommandBodies&, const Args& a, const Caller&) { return file_exists(a.text("path")); }},
    {"delete_file", Runs::PathInline, "path",
     [](const CommandBodies&, const Args& a, const Caller&) { return delete_file(a.text("path")); }},
    {"list_directory", Runs::Inline, "path",
     [](const CommandBodies&, const Args& a, const Caller&) { return list_directory(a.text("path")); }},
    {"user_directories", Runs::Inline, "",
     [](const CommandBodies&, const Args&, const Caller&) { return user_directories(); }},
    {"default_documents_dir", Runs::Inline, "",
     [](const CommandBodies&, const Args&, const Caller&) { return default_documents_dir(); }},
    {"set_sync_folders", Runs::Inline, "paths",
     [](const CommandBodies& b, const Args& a, const Caller& c) {
       auto paths = a.texts("paths");
       return call(b.set_sync_folders, "set_sync_folders", c, paths);
     }},
    {"claim_open_file", Runs::Inline, "path",
     [](const CommandBodies& b, const Args& a, const Caller& c) {
       auto path = a.text("path");
       auto tab = a.text("tab");
       return call(b.claim_open_file, "claim_open_file", c, path, tab);
     }},
    {"set_open_files", Runs::Inline, "tabs",
     [](const CommandBodies& b, const Args& a, const Caller& c) {
       auto tabs = a.texts("tabs");
       auto paths = a.texts("paths");
       return call(b.set_open_files, "set_open_files", c, tabs, paths);
     }},
    {"saves_pending", Runs::Inline, "pending",
     [](const CommandBodies& b, const Args& a, const Caller& c) {
       const bool pending = a.flag("pending");
       return call(b.saves_pending, "saves_pending", c, pending);
     }},
    {"quick_search_index", Runs::Inline, "",
     [](const CommandBodies&, const Args&, const Caller&) { return quick_search_index(); }},
    {"validate_jwt", Runs::Network, "jwt",
     [](const CommandBodies& b, const Args& a, const Caller&) {
       auto jwt = a.text("jwt");
       return call(b.validate_jwt, "validate_jwt", jwt);
     }},
    {"cloud_upload_file", Runs::Network, "jwt",
     [](const CommandBodies& b, const Args& a, const Caller&) {
       auto jwt = a.text("jwt");
       auto user_id = a.text("userId");
       auto path = a.text("path");
       return call(b.cloud_upload_file, "cloud_upload_file", jwt, user_id, path);
     }},
    {"start_link_callback", Runs::Task, "",
     [](const CommandBodies& b, const Args&, const Caller& c) {
       return call(b.start_link_callback, "start_link_callback", c);
     }},
    {"pick_image_data_url", Runs::Task, "", nullptr,
     [](const CommandBodies& b, const Args&, const Caller& c, const Reply& r) {
       call_deferred(b.pick_image_data_url, "pick_image_data_url", r, c);
     }},
    {"pick_save_destination", Runs::Task, "suggested", nullptr,
     [](const CommandBodies& b, const Args& a, const Caller& c, const Reply& r) {
       // The picker receives a reference to this local, which is gone once the lambda returns,
       // while the dialog may still be open.
       auto suggested = a.text("suggested");
       call_deferred(b.pick_save_destination, "pick_save_destination", r, c, suggested);
     }},
    {"pick_open_files", Runs::Task, "", nullptr,
     [](const CommandBodies& b, const Args&, const Caller& c, const Reply& r) {
       call_deferred(b.pick_open_files, "pick_open_files", r, c);
     }},
    {"store_account_token", Runs::Network, "jwt",
     [](const CommandBodies& b, const Args& a, const Caller&) {
       auto jwt = a.text("jwt");
       return call(b.store_account_token, "store_account_token", jwt);
     }},
    {"load_account_token", Runs::Network, "",
     [](const CommandBodies& b, const Args&, const Caller&) {
       return call(b.load_account_token, "load_account_token");
     }},
    {"clear_account_token", Runs::Network, "",
     [](const CommandBodies& b, const Args&, const Caller&) {
       return call(b.clear_account_token, "clear_account_token");
     }},
}};

// Exact, case-sensitive match by linear search. The pointer returned is into static storage, so
// queued work may keep it.
const Command* find_command(std::string_view name) {
  for (const auto& command : kCommands)
    if (command.name == name) return &command;
  return nullptr;
}

// Must be called from inside a catch block: the bare `throw` rethrows the exception being handled,
// and with none active it ends the program.
CommandResult failure_of_current_exception() {
  try {
    throw;
  } catch (const ArgumentError& e) {
    return CommandResult::fail(e.text);
  } catch (const std::exception& e) {
    // A body that throws (out of memory, a file-system error) fails its own call only.
    return CommandResult::fail(e.what());
  } catch (...) {
    return CommandResult::fail(kUnknownFailure);
  }
}

// Runs the body and answers exactly once, whatever it throws and wherever it answers.
void run_body(const Command& command, const CommandBodies& bodies, const CommandRequest& request, Reply reply) {
  // Shared by every copy of `once`, since a deferred body may keep one beyond this function; a
  // flag held per copy would let each of them answer.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  Reply once = [answered, reply = std::move(reply)](CommandResult result) {
    // The exchange lets a single caller through even when two threads answer together; later
    // results are dropped.
    if (!answered->exchange(true)) reply(std::move(result));
  };
  try {
    Args args(request, command.first_key);
    // Returning from a deferred body does not mean it has answered. The Args and the Caller die
    // with this call, so only what the body copied, and its copy of `once`, remain.
    if (command.deferred)
      command.deferred(bodies, args, Caller{request.window_label}, once);
    else
      once(command.body(bodies, args, Caller{request.window_label}));
  } catch (...) {
    // If a deferred body answered and then threw, the flag is already set and this failure is
    // dropped.
    once(failure_of_current_exception());
  }
}

}  // namespace

// The queue is built from the member `run_task_`, not the parameter, which has been moved from by
// then. That relies on `run_task_` being declared before `paths_`.
Dispatcher::Dispatcher(CommandBodies bodies, TaskRunner run_task, TaskRunner run_network)
    : bodies_(std::move(bodies)),
      run_task_(std::move(run_task)),
      run_network_(std::move(run_network)),
      paths_(std::make_unique<PathQueue>(run_task_)) {}

bool Dispatcher::is_command(std::string_view name) { return find_command(name) != nullptr; }

// The name is looked up before anything is moved, so a false return leaves `reply` uncalled.
bool Dispatcher::dispatch(CommandRequest request, Reply reply) const {
  const Command* command = find_command(request.name);
  if (!command) return false;
  if (command->runs == Runs::Inline) {
    // The request can stay a local here: the Inline rows all have a plain `body`, which has
    // answered by the time run_body returns.
    run_body(*command, bodies_, request, std::move(reply));
    return true;
  }
  if (command->runs == Runs::PathTask || command->runs == Runs::PathInline) {
    // The path is taken here to find its queue; a request without one fails at once.
    std::string path;
    try {
      // Only `path` is checked at this point; the body takes it again later. A write_text_file
      // without `contents` is therefore still queued, and fails when its task runs.
      path = Args(request, command->first_key).text("path");
    } catch (...) {
      reply(failure_of_current_exception());
      return true;
    }
    // Held by shared pointer because a std::function must be copyable, and copying the work would
    // otherwise copy the payload, a document's contents included.
    auto owned = std::make_shared<CommandRequest>(std::move(request));
    auto work = [command, bodies = &bodies_, owned, reply = std::move(reply)]() mutable {
      run_body(*command, *bodies, *owned, std::move(reply));
    };
    // With PathInline the work may run right here before dispatch returns, so the caller can get
    // its reply during the call.
    if (command->runs == Runs::PathTask) paths_->post(path, std::move(work));
    else paths_->run_or_post(path, std::move(work));
    return true;
  }
  // The task owns the whole request; the dispatcher keeps nothing of it.
  auto owned = std::make_shared<CommandRequest>(std::move(request));
  // Without a network runner the Network commands fall back to the task runner. Both branches are
  // members, so the reference binds to one of them without a copy.
  const TaskRunner& runner = command->runs == Runs::Network && run_network_ ? run_network_ : run_task_;
  runner([command, bodies = &bodies_, owned, reply = std::move(reply)]() mutable {
    run_body(*command, *bodies, *owned, std::move(reply));
  });
  return true;
}

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

}  // namespace marlune
