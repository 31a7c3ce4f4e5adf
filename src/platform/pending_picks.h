// The picks that wait for their dialog. A pick holds no thread: its dialog runs on the
// main loop and the dialog's answer completes it. A pick still open when the loop ends
// is answered "nothing" (nullopt), and so is every pick asked for after that.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace marlune::platform {

using PickShown = std::function<void(std::vector<std::string>)>;  // empty: cancelled
using PickDone = std::function<void(std::optional<std::vector<std::string>>)>;

// From any thread: runs `show` on the main loop, which shows the dialog and calls the
// function it is given with the user's choice; `done` is called once with that choice.
void wait_for_pick(std::function<void(PickShown)> show, PickDone done);

// Answers every waiting pick nullopt, and every later one at once.
void close_waiting_picks();

}  // namespace marlune::platform
