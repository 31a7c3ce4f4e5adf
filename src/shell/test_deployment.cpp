#include "shell/test_deployment.h"

#ifdef MARLUNE_TESTING

#include <nlohmann/json.hpp>

namespace marlune::shell {

std::string test_deployment_script(const EnvLookup& lookup) {
  nlohmann::ordered_json settings = nlohmann::ordered_json::object();
  for (const auto& entry : kTestDeploymentOverrides) {
    const char* value = lookup(std::string(entry.variable).c_str());
    if (value && *value) settings[std::string(entry.setting)] = value;
  }
  if (settings.empty()) return {};
  // Replacement error handling: a value that is not UTF-8 still makes a valid script.
  const std::string json = settings.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
  return "(function () { var t = window.__marlune = window.__marlune || {}; t.deployment = " + json + "; })();\n";
}

}  // namespace marlune::shell

#endif
