/*
 * Takes start-up through registration, context, build and event loop, going on to the next stage
 * only when the context and the build succeeded. Failures are reported on err and give exit code
 * 101. A second launch returns 0 without a message, and a loop without a setup error passes on its
 * own code.
 */
#include "shell/entry.h"

namespace marlune::shell {

ProgramResult run_program(Framework& framework, std::ostream& err, ContextSeams seams) {
  for (Service service : kServiceOrder) framework.register_service(service);
  framework.register_handlers();

  EmbeddedAssets assets = seams.assets ? seams.assets() : EmbeddedAssets::from_generated();
  ContextOutcome outcome = build_context_on_thread(std::move(assets), std::move(seams.builder), seams.create_thread);
  if (auto* refused = std::get_if<ThreadRefused>(&outcome)) {
    err << refused->message << '\n';
    return {101, false};
  }
  if (auto* failed = std::get_if<ContextFailed>(&outcome)) {
    err << failed->report << '\n' << kContextFailedLine << '\n';
    // The caller is told to end at once without cleaning up, so buffered text is pushed out here.
    err.flush();
    return {101, true};
  }

  BuildOutcome built = framework.build(std::move(std::get<AppContext>(outcome)));
  switch (built.status) {
    case BuildStatus::SecondLaunch:
      return {0, false};
    case BuildStatus::Failed:
      err << "error while running Marlune desktop app: " << built.error << '\n';
      return {101, false};
    case BuildStatus::Built:
      break;
  }

  LoopOutcome loop = framework.run_event_loop();
  if (loop.setup_error) {
    err << "Failed to setup app: " << *loop.setup_error << '\n';
    return {101, false};
  }
  return {loop.exit_code, false};
}

}  // namespace marlune::shell
