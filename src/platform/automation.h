// WebDriver automation for the end-to-end tests; only a MARLUNE_TESTING build has it.
#pragma once

#include <webkit2/webkit2.h>

namespace marlune::platform {

class App;

// Allows automation on `context` and answers the session's requests for a new view.
// Does nothing in a release build.
void enable_automation(App& app, WebKitWebContext* context);

}  // namespace marlune::platform
