// Bringing one app's window to the user: the windows exist from start-up, hidden, so
// opening an app means showing its window with the app's own icon.
#pragma once

#include "commands/command.h"
#include "shell/app_handle.h"

#include <string>
#include <string_view>

namespace marlune::shell {

// "wyr-" followed by the slug, character for character.
std::string app_window_label(std::string_view slug);

// Finds "wyr-" + slug, gives it the app's 256 x 256 icon, then shows, unminimises and
// focuses it. The only error is the missing window; icon and window failures are silent.
CommandResult open_app_window(AppHandle& app, std::string_view slug);

}  // namespace marlune::shell
