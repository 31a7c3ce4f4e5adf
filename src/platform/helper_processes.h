// The engine's helper processes (WebKitWebProcess, WebKitNetworkProcess) end with the
// program, however it ends. A helper ends by itself when the program's connection to it
// closes, but only once its main thread is free: one busy with a large page runs on,
// orphaned. A guardian process, forked while the program starts, holds one end of a
// socket; the program sends it each helper it starts. When the socket closes (any exit of
// the program, SIGKILL included) the guardian gives the helpers a moment to end, then
// kills the ones left.
#pragma once

namespace marlune::platform {

// Forks the guardian; once, before the display is opened. Answers false when it could
// not be started (the program runs on without it).
bool start_helper_guardian();

// Tells the guardian of every engine helper the program has started that it has not
// been told of yet. From the main thread, whenever a helper may have been started.
void record_helper_processes();

}  // namespace marlune::platform
