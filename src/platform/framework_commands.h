// The framework's services that pages call as "plugin:<service>|<command>": window
// control, events, dialogs, the opener and the key-value store.
#pragma once

#include "platform/app.h"

#include <string_view>

namespace marlune::platform {

// Checks the grant and runs one framework command for a page of `caller`; answers
// through `reply`, now or (for dialogs) once the user has answered.
void run_framework_command(App& app, App::Window& caller, std::string_view key, const Json& args, Reply reply);

}  // namespace marlune::platform
