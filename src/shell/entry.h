// The program's assembly: the services in their order, the context built on its own
// thread, the framework's build step and the event loop, and how each start-up
// failure ends the process.
#pragma once

#include "context/app_context.h"
#include "shell/context_thread.h"

#include <array>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace marlune::shell {

enum class Service { SingleInstance, Dialog, FileSystem, OsInfo, Process, Opener, Store, Updater };

// The order in which the services are registered and later initialised.
inline constexpr std::array<Service, 8> kServiceOrder = {
    Service::SingleInstance, Service::Dialog, Service::FileSystem, Service::OsInfo,
    Service::Process,        Service::Opener, Service::Store,      Service::Updater};

enum class BuildStatus { Built, SecondLaunch, Failed };
struct BuildOutcome {
  BuildStatus status = BuildStatus::Built;
  std::string error;  // for Failed
};

struct LoopOutcome {
  int exit_code = 0;
  std::optional<std::string> setup_error;  // a declared window could not be created
};

// What the entry needs of the window framework; the platform implements it.
class Framework {
 public:
  virtual ~Framework() = default;
  virtual void register_service(Service service) = 0;
  // Managed state (the folder watchers), the window-event handler, the setup step and
  // the command dispatcher; none of them runs anything yet.
  virtual void register_handlers() = 0;
  virtual BuildOutcome build(AppContext context) = 0;
  virtual LoopOutcome run_event_loop() = 0;
};

struct ProgramResult {
  int exit_code = 0;
  // The context failed: the process ends at once, nothing is cleaned up.
  bool immediate = false;
};

struct ContextSeams {
  std::function<EmbeddedAssets()> assets;  // EmbeddedAssets::from_generated unless given
  ContextBuilder builder;                  // build_app_context unless given
  ThreadCreate create_thread = &pthread_create;
};

// Runs the whole start-up and the event loop; fatal reports go to `err`.
ProgramResult run_program(Framework& framework, std::ostream& err, ContextSeams seams = {});

}  // namespace marlune::shell
