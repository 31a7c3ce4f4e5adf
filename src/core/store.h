// The key-value store service behind the pages' "plugin:store|..." calls: one
// in-memory copy of "settings.json" for the whole run, shared by every window.
//
// Commands (arguments -> answer):
//   load   {}                -> null          reads the file, once per run
//   get    {key}             -> {present, value}  (value null when absent)
//   set    {key, value}      -> null          any JSON value, null included
//   delete {key}             -> bool          whether the key was there
//
// Changes are written 100 ms after the last one, by a thread of the service,
// and by flush(); the file is replaced atomically, and the temporary files of writes
// killed in an earlier run are removed when the service starts. A file that cannot be read is
// moved aside (settings.json.corrupt-<time>) before it is first replaced. A write
// that fails is tried again every second; until one succeeds, `set` and a
// `delete` that removes something keep the change and answer
// "settings could not be saved: <reason>".
#pragma once

#include "commands/command.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

namespace marlune {

class StoreService {
 public:
  static constexpr std::chrono::milliseconds kWriteDelay{100};
  static constexpr std::chrono::milliseconds kRetryDelay{1000};

  // `folder` holds the store file ($XDG_CONFIG_HOME/app.pelmora.marlune).
  explicit StoreService(std::filesystem::path folder, std::chrono::milliseconds write_delay = kWriteDelay,
                        std::chrono::milliseconds retry_delay = kRetryDelay);
  ~StoreService();  // flushes

  StoreService(const StoreService&) = delete;
  StoreService& operator=(const StoreService&) = delete;

  // One store command ("load", "get", "set", "delete") with its JSON arguments.
  // Runs on the calling thread; never touches the disk except for the first read.
  CommandResult call(std::string_view command, const Json& args);

  // Writes every pending change now; called before the program exits.
  void flush();

  // How many times the file has been written this run.
  std::size_t writes_done() const;

  std::filesystem::path file() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// $XDG_CONFIG_HOME (or ~/.config) joined with the application identifier.
std::filesystem::path settings_folder();

}  // namespace marlune
