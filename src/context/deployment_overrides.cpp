/*
 * Answers deployment settings from one table that pairs each key with a built-in value and an
 * environment variable. The getters and the page script both ask overridden(), so C++ and the
 * pages agree on any replaced value.
 */
#include "context/deployment_overrides.h"

#include "context/deployment.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdlib>
#include <string_view>

namespace marlune::deployment {

namespace {

struct Override {
  std::string_view key;  // the setting's name in config/deployment.json and in the pages
  std::string_view deployed;
  const char* variable;
};

// webFontServiceUrl has no getter below; an override of it leaves this file only through the page
// script.
constexpr std::array<Override, 3> kOverrides = {{
    {"backendApiUrl", kBackendApiUrl, "MARLUNE_TEST_BACKEND_API_URL"},
    {"webOfficeUrl", kWebOfficeUrl, "MARLUNE_TEST_WEB_OFFICE_URL"},
    {"webFontServiceUrl", kWebFontServiceUrl, "MARLUNE_TEST_WEB_FONT_SERVICE_URL"},
}};

const char* overridden([[maybe_unused]] const Override& entry) {
#ifdef MARLUNE_TESTING
  const char* value = std::getenv(entry.variable);
  // A variable set to "" counts as unset, so the built-in value stays.
  if (value && *value) return value;
#endif
  return nullptr;
}

std::string value_of(std::string_view key) {
  for (const auto& entry : kOverrides)
    if (entry.key == key) {
      const char* value = overridden(entry);
      return value ? std::string(value) : std::string(entry.deployed);
    }
  // An unlisted key yields an empty string, not an error.
  return {};
}

}  // namespace

std::string backend_api_url() { return value_of("backendApiUrl"); }
std::string web_office_url() { return value_of("webOfficeUrl"); }

std::string page_overrides_script() {
  nlohmann::json values = nlohmann::json::object();
  for (const auto& entry : kOverrides)
    if (const char* value = overridden(entry)) values[std::string(entry.key)] = value;
  if (values.empty()) return {};
  // The replace handler keeps dump() from throwing when a variable holds invalid UTF-8.
  return "(function () { var host = window.__MARLUNE__ = window.__MARLUNE__ || {}; host.deployment = " +
         values.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + "; })();";
}

}  // namespace marlune::deployment
