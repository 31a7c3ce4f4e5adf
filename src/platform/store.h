// The key-value store service behind the pages' "plugin:store|..." calls: one
// in-memory copy per store file for the whole run, shared by every window.
#pragma once

#include "commands/command.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace marlune::platform {

class StoreService {
 public:
  // `folder` holds the store files ($XDG_CONFIG_HOME/app.pelmora.marlune).
  explicit StoreService(std::filesystem::path folder);
  ~StoreService();

  // One store command ("load", "get", "set", "delete", ...) with its JSON arguments.
  CommandResult call(std::string_view command, const Json& args);

  // Writes every pending change now; called before the program exits.
  void flush();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// $XDG_CONFIG_HOME (or ~/.config) joined with the application identifier.
std::filesystem::path settings_folder();

}  // namespace marlune::platform
