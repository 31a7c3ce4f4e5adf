/*
 * Works out the settings folder from the environment, and keeps the folder given to a StoreService
 * in a State that only this source defines.
 */
#include "platform/store.h"

#include <cstdlib>

namespace marlune::platform {

struct StoreService::State {
  std::filesystem::path folder;
};

StoreService::StoreService(std::filesystem::path folder) : state_(std::make_unique<State>()) {
  state_->folder = std::move(folder);
}
// Defaulted here because unique_ptr needs the complete State to delete it.
StoreService::~StoreService() = default;

CommandResult StoreService::call(std::string_view, const Json&) { return CommandResult::fail("not available yet"); }
void StoreService::flush() {}

std::filesystem::path settings_folder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An empty XDG_CONFIG_HOME counts as unset; without HOME too, the base is /.config.
  std::filesystem::path base = (config && *config) ? config : std::filesystem::path(std::getenv("HOME") ? std::getenv("HOME") : "/") / ".config";
  return base / "app.pelmora.marlune";
}

}  // namespace marlune::platform
