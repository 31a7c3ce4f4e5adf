#pragma once
// Test builds only: deployment settings that an end-to-end test points at a
// loopback stand-in through the environment. A release build has none of this
// and reads no setting from the environment.
#ifdef MARLUNE_TESTING

#include <functional>
#include <string>
#include <string_view>

namespace marlune::shell {

struct TestDeploymentOverride {
  std::string_view variable;  // the environment variable the test sets
  std::string_view setting;   // the deployment setting's name in config/deployment.json
};

inline constexpr TestDeploymentOverride kTestDeploymentOverrides[] = {
    {"MARLUNE_TEST_WEB_FONT_SERVICE_URL", "webFontServiceUrl"},
};

using EnvLookup = std::function<const char*(const char*)>;

/**
 * A page script that hands the set overrides to the page as
 * window.__marlune.deployment (the page prefers them to its built-in values);
 * empty when none is set. Runs after the test build's window.__marlune exists.
 */
std::string test_deployment_script(const EnvLookup& lookup);

}  // namespace marlune::shell

#endif
