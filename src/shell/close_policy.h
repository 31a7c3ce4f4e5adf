// What a close request does: app windows hide, `main` and `splash` go, and the program
// ends once no window other than `splash` is visible.
#pragma once

#include "shell/app_handle.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marlune::shell {

enum class CloseAction { Hide, Destroy };

CloseAction close_action(std::string_view label);

// Windows and their visibility as the walk sees them, after the closing window was
// hidden. True when nothing but `splash` (and `passed_over`) is visible.
bool nothing_left_visible(const std::vector<std::pair<std::string, bool>>& windows, std::string_view passed_over);

// The window-event handler for a close request, on the main thread. Answers whether
// the close is cancelled; hides the window and ends the program as the policy says.
bool handle_close_request(AppHandle& app, std::string_view label);

}  // namespace marlune::shell
